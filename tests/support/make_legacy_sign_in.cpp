// make-legacy-sign-in: writes a remembered sign-in file in the legacy form,
// as earlier releases did, for trying the conversion by hand.
//   make-legacy-sign-in OUT USERNAME PASSWORD [--no-load-on-start]
//                       [--referenced] [--untyped] [--order a,b,c]
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/legacy_sign_in.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make-legacy-sign-in OUT USERNAME PASSWORD [--no-load-on-start] [--referenced] "
                 "[--untyped] [--order a,b,c]\n";
    return 2;
  }
  testsupport::LegacyLayout layout;
  bool loadOnStart = true;
  for (int i = 4; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--no-load-on-start") loadOnStart = false;
    else if (a == "--referenced") layout.referencedStrings = true;
    else if (a == "--untyped") layout.typed = false;
    else if (a == "--order" && i + 1 < argc) {
      layout.order.clear();
      std::stringstream names(argv[++i]);
      for (std::string n; std::getline(names, n, ',');) layout.order.push_back(n);
    } else {
      std::cerr << "make-legacy-sign-in: unknown option " << a << "\n";
      return 2;
    }
  }
  try {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << testsupport::LegacySignInFile(std::string(argv[2]), std::string(argv[3]), loadOnStart, layout);
    if (!out) throw std::runtime_error("cannot write the file");
  } catch (const std::exception& e) {
    std::cerr << "make-legacy-sign-in: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
