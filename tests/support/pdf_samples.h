#pragma once
// Small PDF files made in memory for tests, benchmarks and the fuzz corpus:
// well-formed ones and the hostile kinds a PDF viewer must refuse.
#include <string>

namespace testsupport {

// `pages` pages of 600 x 400 points, page n showing "Page n".
std::string SimplePdf(int pages);
// One real page, but the page tree claims `claimed` pages.
std::string PdfClaimingPages(long long claimed);
// A page showing one picture of width x height pixels whose data is a few
// bytes of deflate (so the file stays small whatever it claims).
std::string PdfWithImage(long long width, long long height);
// One page with this media box, in points.
std::string PdfWithPageSize(double width, double height);
// Encrypted with the standard security handler (40-bit RC4): opening
// needs the user password.
std::string EncryptedPdf(const std::string& userPassword, const std::string& ownerPassword);

}  // namespace testsupport
