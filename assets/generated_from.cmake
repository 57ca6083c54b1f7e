# The resources of another build: MM_GENERATED_FROM names a build folder of
# these same sources (scripts/test --sanitize gives it build/, so the
# instrumented build does not speak, render and draw everything again).
# Its assets/, game-content/ and asset-work/ (the generator tools and their
# work files) appear in this build folder as links, and mm_assets and
# mm_game_content bring that build's resources up to date (a check that does
# nothing when they are current). The resources do not depend on compiler
# flags, so they are the same files this build would have made.
get_filename_component(mm_from ${MM_GENERATED_FROM} REALPATH BASE_DIR ${CMAKE_SOURCE_DIR})
get_filename_component(mm_here ${CMAKE_BINARY_DIR} REALPATH)
get_filename_component(mm_source ${CMAKE_SOURCE_DIR} REALPATH)
if(mm_from STREQUAL mm_here)
  message(FATAL_ERROR "MM_GENERATED_FROM names this build folder itself: ${MM_GENERATED_FROM}")
endif()
if(NOT EXISTS ${mm_from}/CMakeCache.txt)
  message(FATAL_ERROR "MM_GENERATED_FROM=${MM_GENERATED_FROM} is not a configured build folder")
endif()
load_cache(${mm_from} READ_WITH_PREFIX mm_from_ CMAKE_HOME_DIRECTORY MM_GENERATED_FROM)
get_filename_component(mm_from_source "${mm_from_CMAKE_HOME_DIRECTORY}" REALPATH)
if(NOT mm_from_source STREQUAL mm_source)
  message(FATAL_ERROR "MM_GENERATED_FROM=${MM_GENERATED_FROM} builds ${mm_from_CMAKE_HOME_DIRECTORY}, not ${CMAKE_SOURCE_DIR}")
endif()
if(mm_from_MM_GENERATED_FROM)
  message(FATAL_ERROR "MM_GENERATED_FROM=${MM_GENERATED_FROM} uses the resources of yet another build")
endif()

# This build's own libraries stay out of the other build's folders.
set_target_properties(mm_synth PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
foreach(link assets game-content asset-work)
  set(here ${CMAKE_BINARY_DIR}/${link})
  if(IS_SYMLINK ${here})
    file(READ_SYMLINK ${here} was)
    if(NOT was STREQUAL ${mm_from}/${link})
      file(REMOVE ${here})
    endif()
  elseif(EXISTS ${here})
    # Made by this build itself before it used another build's resources.
    file(REMOVE_RECURSE ${here})
  endif()
  if(NOT IS_SYMLINK ${here})
    file(CREATE_LINK ${mm_from}/${link} ${here} SYMBOLIC)
  endif()
endforeach()

add_custom_target(mm_generated_from
  COMMAND ${CMAKE_COMMAND} --build ${mm_from} --target mm_assets mm_game_content
  COMMENT "Bringing the resources of ${mm_from} up to date"
  USES_TERMINAL
  VERBATIM)
add_custom_target(mm_assets ALL)
add_custom_target(mm_game_content ALL)
add_dependencies(mm_assets mm_generated_from)
add_dependencies(mm_game_content mm_generated_from)
