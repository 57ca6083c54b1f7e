# --- Game content ------------------------------------------------------------------
# server/content/*.tsv and pictures.txt -> mmcontent -> ${MM_CONTENT_DIR}:
# game.json, audio/*.wav (espeak-ng + sox through voice/speak.sh),
# sprites/*.png (SVG recipes through rsvg-convert), books/worldNN.pdf (the picture
# books, cairo) and curriculum.md.
# One command that depends on the tables, the tool and the voice settings:
# nothing runs when they did not change, and inside a run only media whose
# input changed are made again. marblemoor-service serves this folder by
# default (see docs/content.md).
set(MM_CONTENT_DIR ${CMAKE_BINARY_DIR}/game-content CACHE INTERNAL "generated game content")
set(MM_CONTENT_TABLES ${CMAKE_SOURCE_DIR}/server/content)
find_program(MM_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(mmcontent
  tools/content/main.cpp tools/content/tables.cpp tools/content/model.cpp tools/content/levels.cpp
  tools/content/pictures.cpp tools/content/doc.cpp tools/content/media.cpp tools/content/books.cpp
  tools/content/book_pdf.cpp)
# The picture books: cairo's PDF surface, Andika through FreeType, the item
# pictures drawn as vectors by librsvg.
pkg_check_modules(MM_BOOK_LIBS REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft freetype2 librsvg-2.0)
find_file(MM_ANDIKA_FONT Andika-Regular.ttf PATHS /usr/share/fonts/truetype/andika REQUIRED NO_DEFAULT_PATH)
target_link_libraries(mmcontent PRIVATE nlohmann_json::nlohmann_json Threads::Threads PkgConfig::MM_BOOK_LIBS)
target_compile_definitions(mmcontent PRIVATE MM_ANDIKA_FONT="${MM_ANDIKA_FONT}")
# The spelling rule is shared with the content check (server/content_spelling.h).
target_include_directories(mmcontent PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(mmcontent PRIVATE -O2)
set_target_properties(mmcontent PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MM_ASSET_WORK})

file(GLOB mm_content_tables CONFIGURE_DEPENDS ${MM_CONTENT_TABLES}/*.tsv ${MM_CONTENT_TABLES}/*.txt)
add_custom_command(OUTPUT ${MM_CONTENT_DIR}/game.json
  COMMAND mmcontent --tables ${MM_CONTENT_TABLES} --out ${MM_CONTENT_DIR} --work ${MM_ASSET_WORK}/content
          --speak ${mm_voice_script} --voice ${mm_voice_conf} --level $<TARGET_FILE:mmlevel>
  DEPENDS mmcontent mmlevel ${mm_content_tables} ${mm_voice_script} ${mm_voice_conf}
  COMMENT "Making the game content (tables, sounds, pictures)"
  VERBATIM)
add_custom_target(mm_game_content ALL DEPENDS ${MM_CONTENT_DIR}/game.json)

add_custom_target(mm_content_gallery
  COMMAND ${MM_SH} ${CMAKE_CURRENT_SOURCE_DIR}/tools/content/contact-sheet.sh ${MM_CONTENT_DIR} ${CMAKE_BINARY_DIR}/gallery
  DEPENDS mm_game_content
  COMMENT "Drawing the item pictures into ${CMAKE_BINARY_DIR}/gallery"
  VERBATIM)
