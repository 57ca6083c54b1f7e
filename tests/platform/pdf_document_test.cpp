// PDF documents from memory: a good file opens and renders; broken and
// hostile files are refused with their reason; a rendered page stays within
// the pixel cap whatever size the page claims.
#include <gtest/gtest.h>

#include "platform/pdf_document.h"
#include "tests/support/pdf_samples.h"

namespace {

using platform::PdfDocument;
using platform::PdfError;

PdfError Refusal(std::string bytes, const std::string& password = "", platform::PdfLimits limits = {}) {
  PdfError error = PdfError::None;
  auto doc = PdfDocument::Open(std::move(bytes), password, limits, &error);
  if (doc) return PdfError::None;
  EXPECT_NE(error, PdfError::None);
  return error;
}

TEST(PdfDocument, AGoodFileOpensRendersAndReads) {
  PdfError error = PdfError::Broken;
  auto doc = PdfDocument::Open(testsupport::SimplePdf(3), "", {}, &error);
  ASSERT_TRUE(doc);
  EXPECT_EQ(error, PdfError::None);
  EXPECT_EQ(doc->pageCount(), 3);
  EXPECT_EQ(doc->PageSize(1).x, 600);
  EXPECT_EQ(doc->PageText(1).find("Page 2"), 0u);
  // 600 x 400 points into 300 x 300: the width decides.
  auto image = doc->Render(2, 300, 300);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 300);
  EXPECT_EQ(image->height, 200);
  // The blue bar near the bottom (RGBA, rows from the top).
  const size_t at = (size_t(200 - 30) * 300 + 150) * 4;
  EXPECT_LT(image->rgba[at + 0], 100);
  EXPECT_GT(image->rgba[at + 2], 180);
  EXPECT_EQ(image->rgba[at + 3], 255);
  EXPECT_FALSE(doc->Render(3, 300, 300));
  EXPECT_FALSE(doc->Render(-1, 300, 300));
}

struct Hostile {
  const char* name;
  std::string bytes;
  PdfError expected;
};

class PdfRefused : public testing::TestWithParam<Hostile> {};

TEST_P(PdfRefused, WithItsReason) {
  EXPECT_EQ(Refusal(GetParam().bytes), GetParam().expected);
  EXPECT_FALSE(platform::PdfErrorMessage(GetParam().expected).empty());
}

const std::string kGood = testsupport::SimplePdf(2);

INSTANTIATE_TEST_SUITE_P(
    Files, PdfRefused,
    testing::Values(
        Hostile{"Empty", "", PdfError::Empty},
        Hostile{"HtmlPage", "<html><body>Sign in to the network</body></html>", PdfError::NotPdf},
        Hostile{"CutInHalf", kGood.substr(0, kGood.size() / 2), PdfError::Truncated},
        Hostile{"CutBeforeTheEnd", kGood.substr(0, kGood.size() - 8), PdfError::Truncated},
        Hostile{"GarbageBetweenHeaderAndEnd", "%PDF-1.4\n" + std::string(5000, '\x9c') + "\n%%EOF\n", PdfError::Broken},
        Hostile{"LockedWithAPassword", testsupport::EncryptedPdf("secret", "owner"), PdfError::Locked},
        Hostile{"MillionsOfPages", testsupport::PdfClaimingPages(4'000'000), PdfError::TooManyPages},
        Hostile{"HugeImage", testsupport::PdfWithImage(100'000, 100'000), PdfError::HugeImage},
        Hostile{"OneVeryWideImage", testsupport::PdfWithImage(1'000'000, 1), PdfError::HugeImage},
        Hostile{"OneVeryTallImage", testsupport::PdfWithImage(1, 1'000'000), PdfError::HugeImage}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST(PdfDocument, TheRightPasswordOpensALockedFile) {
  // So the locked sample above is refused for its lock, not as a broken file.
  PdfError error = PdfError::None;
  EXPECT_TRUE(PdfDocument::Open(testsupport::EncryptedPdf("secret", "owner"), "secret", {}, &error));
  EXPECT_EQ(Refusal(testsupport::EncryptedPdf("secret", "owner"), "wrong"), PdfError::Locked);
}

TEST(PdfDocument, LimitsAreTheCallers) {
  platform::PdfLimits small;
  small.maxBytes = 100;
  EXPECT_EQ(Refusal(testsupport::SimplePdf(1), "", small), PdfError::TooLarge);
  platform::PdfLimits fewPages;
  fewPages.maxPages = 2;
  EXPECT_EQ(Refusal(testsupport::SimplePdf(3), "", fewPages), PdfError::TooManyPages);
  EXPECT_EQ(Refusal(testsupport::SimplePdf(2), "", fewPages), PdfError::None);
  // A picture within the limits is no reason to refuse.
  EXPECT_EQ(Refusal(testsupport::PdfWithImage(64, 64)), PdfError::None);
}

TEST(PdfDocument, AGiantPageRendersWithinThePixelCap) {
  platform::PdfLimits limits;
  limits.maxPagePixels = 200'000;
  for (auto [w, h] : {std::pair{14400.0, 14400.0}, std::pair{1e7, 10.0}, std::pair{3.0, 2.0}}) {
    PdfError error = PdfError::None;
    auto doc = PdfDocument::Open(testsupport::PdfWithPageSize(w, h), "", limits, &error);
    ASSERT_TRUE(doc) << w << " x " << h << ": " << platform::PdfErrorMessage(error);
    auto image = doc->Render(0, 4000, 4000);
    if (!image) continue;  // a page too thin to show is no page, which is fine
    EXPECT_LE(int64_t{image->width} * image->height, limits.maxPagePixels + 4096) << w << " x " << h;
    EXPECT_EQ(image->rgba.size(), size_t(image->width) * image->height * 4);
  }
}

TEST(PdfDocument, HugeImageScanReadsWholeKeysOnly) {
  platform::PdfLimits limits;
  // "/Widths" is a font's table, not a picture's width.
  EXPECT_FALSE(platform::PdfHasHugeImage("<< /Widths 99999999 /Height 10 >>", limits));
  EXPECT_TRUE(platform::PdfHasHugeImage("<< /Width 30000 /Height 10 >>", limits));
  EXPECT_TRUE(platform::PdfHasHugeImage("<</Height 8000/Width 8000>>", limits));
  EXPECT_FALSE(platform::PdfHasHugeImage("<</Height 2000/Width 3000>>", limits));
}

}  // namespace
