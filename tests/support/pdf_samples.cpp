/*
 * Builds small PDF files in memory, some with a page count, image size or page size that the
 * caller picks freely. Each builder lists its object bodies and hands them to Assemble, which
 * numbers them and adds header, cross-reference table and trailer. References such as 3 0 R are
 * written by hand, so an object's place in the list must match them, with the catalog first.
 * EncryptedPdf adds the password entries of the standard security handler, computed with the MD5
 * and RC4 helpers.
 */
#include "tests/support/pdf_samples.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdint>
#include <vector>

namespace testsupport {
namespace {

// Objects numbered from 1 in order; the trailer gets /Root 1 0 R and the
// extra entries. The cross-reference table has the real offsets.
std::string Assemble(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Each entry must be exactly 20 bytes, which the space before the newline completes. The header
  // takes 15 bytes, so object 1 is listed as 0000000015.
  for (size_t at : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Deflate(const std::string& data) {
  // An upper bound; compress sets size to the bytes written, and resize cuts the rest.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(size);
  return out;
}

const char* kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

}  // namespace

std::string SimplePdf(int pages) {
  // 1 catalog, 2 pages, 3 font, then a page and its contents per page.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "", kFont};
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    // Page p = 0 is object 4 with contents 5, p = 1 is 6 and 7; the two push_backs below must keep
    // that order.
    const int page = 4 + 2 * p, contents = page + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(contents) + " 0 R >>");
    objects.push_back(Stream("", "BT /F1 48 Tf 100 180 Td (Page " + std::to_string(p + 1) + ") Tj ET\n"
                                 "0.2 0.5 0.9 rg 40 40 520 40 re f"));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return Assemble(objects);
}

// Kids holds one page whatever Count says, so only claimed = 1 is consistent.
std::string PdfClaimingPages(long long claimed) {
  return Assemble({"<< /Type /Catalog /Pages 2 0 R >>",
                   "<< /Type /Pages /Kids [3 0 R] /Count " + std::to_string(claimed) + " >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents 4 0 R >>",
                   Stream("", "0 0 1 rg 10 10 100 100 re f")});
}

std::string PdfWithImage(long long width, long long height) {
  // The samples inflate to 4096 bytes whatever size is stated. That fits an 8-bit grey image of 64
  // by 64; a product other than 4096 claims more or less data than there is.
  const std::string data = Deflate(std::string(4096, '\x7f'));
  return Assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Resources << /XObject << /Im1 5 0 R >> >> "
                   "/Contents 4 0 R >>",
                   Stream("", "q 600 0 0 400 0 0 cm /Im1 Do Q"),
                   Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                              std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                          data)});
}

std::string PdfWithPageSize(double width, double height) {
  char box[96];
  // %.0f rounds to whole units and writes no exponent, which PDF numbers do not allow: 612.4
  // becomes 612.
  std::snprintf(box, sizeof box, "[0 0 %.0f %.0f]", width, height);
  return Assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " /Contents 4 0 R >>",
                   Stream("", "1 0 0 rg 0 0 100 100 re f")});
}

namespace {

const unsigned char kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string Padded(const std::string& password) {
  // Longer passwords count only by their first 32 bytes. A password of 3 bytes is followed by the
  // first 29 of kPad, and an empty one becomes kPad itself.
  std::string out = password.substr(0, 32);
  out.append(reinterpret_cast<const char*>(kPad), 32 - out.size());
  return out;
}

std::string Md5(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), size);
}

// The key shuffles a table of 256 bytes, and the data is XORed with bytes drawn from it, so the
// same call also decrypts. The key must not be empty, as its size is a divisor.
std::string Rc4(const std::string& key, const std::string& data) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
    std::swap(s[i], s[j]);
  }
  std::string out = data;
  for (size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    out[n] = static_cast<char>(out[n] ^ s[(s[i] + s[j]) & 255]);
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

std::string EncryptedPdf(const std::string& userPassword, const std::string& ownerPassword) {
  const std::string id = "0123456789abcdef";
  const int32_t permissions = -4;
  // /O is the padded user password under a key made from the owner password; five bytes are the
  // 40-bit key of /V 1 /R 2.
  const std::string o = Rc4(Md5(Padded(ownerPassword)).substr(0, 5), Padded(userPassword));
  std::string p(4, '\0');
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((static_cast<uint32_t>(permissions) >> (8 * i)) & 255);
  // The file key covers /O, the permissions and the id, so the file must state these same values,
  // or a reader derives another key and the password fails. The permissions -4 enter as FC FF FF
  // FF.
  const std::string key = Md5(Padded(userPassword) + o + p + id).substr(0, 5);
  const std::string u = Rc4(key, std::string(reinterpret_cast<const char*>(kPad), 32));
  // Objects 1 to 3 hold no strings or streams, so nothing in them needs encrypting.
  return Assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] >>",
                   "<< /Filter /Standard /V 1 /R 2 /O <" + Hex(o) + "> /U <" + Hex(u) + "> /P " +
                       std::to_string(permissions) + " >>"},
                  "/Encrypt 4 0 R /ID [<" + Hex(id) + "> <" + Hex(id) + ">]");
}

}  // namespace testsupport
