#pragma once
// Item pictures as short recipes of shapes on a 128 x 128 canvas, turned
// into SVG. Fills come from a small palette; every shape gets an outline
// in a darker shade of its fill, so pictures stay bold at 128 px.
//
//   picture NAME
//     circle CX CY R COLOUR
//     ellipse CX CY RX RY COLOUR [ANGLE]
//     rect X Y W H COLOUR [CORNER]
//     poly COLOUR X,Y X,Y X,Y ...
//     path COLOUR SVG-PATH-DATA
//     line COLOUR WIDTH X,Y X,Y ...      (a stroke with round ends)
//     eyes CX CY GAP R                    (two friendly eyes)
//     smile CX CY WIDTH                   (a smiling mouth)
//
// '#' starts a comment line. Colours: see kPalette in pictures.cpp, or #rrggbb.
#include <filesystem>
#include <map>
#include <string>

namespace mmcontent {

// Name -> SVG document. Throws TableError (file:line: reason).
std::map<std::string, std::string> ReadPictures(const std::filesystem::path& file);

}  // namespace mmcontent
