// The book viewer over a staged books host: a book is fetched from the books
// location + name + ".pdf", its pages turn by tap, swipe and arrows, and
// every failed download or refused file shows its message on the open
// panel without an exception.
#include <gtest/gtest.h>

#include "book_viewer_fixture.h"
#include "tests/support/pdf_samples.h"
#include "tests/support/staged_server.h"

namespace {

using platform::PdfViewer;
using rewardstest::BookViewerFixture;
using testsupport::Connection;
using testsupport::ReceivedRequest;

// Answers every request for the path with the same bytes. The handler runs long after this
// function has returned and so keeps its own copy.
void ServePdf(testsupport::StagedServer& server, const std::string& path, std::string bytes) {
  server.On(path, [bytes](Connection& c, const ReceivedRequest&) { c.Answer(200, "OK", "application/pdf", bytes); });
}

// The server is still up when TearDown releases the engine, because members are destroyed only
// after that.
class BookViewerTest : public BookViewerFixture {
 protected:
  testsupport::StagedServer server;
};

TEST_F(BookViewerTest, ABookNamedAbcComesFromTheBooksLocationAndTurnsItsPages) {
  ServePdf(server, "/mmpdfs/books/abc.pdf", testsupport::SimplePdf(3));
  Boot(server.Root());
  EXPECT_FALSE(panel->activeSelf());

  ShowBook("abc");
  // The seam and the viewer must agree on the address: the controller works it out and the viewer
  // loads that one.
  EXPECT_EQ(controller->bookUrl, server.Root() + "/mmpdfs/books/abc.pdf");
  EXPECT_EQ(viewer()->url(), controller->bookUrl);
  EXPECT_TRUE(panel->activeInHierarchy());
  // The message is there as soon as ShowBook returns, before a frame has been stepped.
  EXPECT_EQ(viewer()->message(), PdfViewer::kLoading);
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  // A single request: opening a book does not fetch it twice.
  ASSERT_EQ(server.ReceivedCount(), 1u);
  EXPECT_EQ(server.Received()[0].target, "/mmpdfs/books/abc.pdf");
  EXPECT_EQ(viewer()->state(), PdfViewer::State::Showing);
  EXPECT_EQ(viewer()->pageCount(), 3);
  EXPECT_EQ(viewer()->pageIndex(), 0);
  EXPECT_EQ(viewer()->message(), "");
  EXPECT_EQ(TextOf("PageNumber"), "1 / 3");
  ASSERT_TRUE(viewer()->pageImage()->sprite);
  EXPECT_GT(viewer()->pageImage()->sprite->image->width, 600);

  // A tap on the left half of the first page stays there; the right half
  // goes on; a swipe to the right comes back; a swipe to the left goes on;
  // the arrows too, and nothing goes past the last page.
  const platform::Vec2 page = CenterOf("Page");
  // A tap on the left half means back, and the first page has nothing before it.
  Tap({page.x - 300, page.y});
  EXPECT_EQ(viewer()->pageIndex(), 0);
  Tap({page.x + 300, page.y});
  // The index changes within the tap's own frames, while the picture may come later; hence the
  // separate wait for pageShown before the number is read.
  EXPECT_EQ(viewer()->pageIndex(), 1);
  ASSERT_TRUE(StepUntil([&] { return viewer()->pageShown(); }));
  EXPECT_EQ(TextOf("PageNumber"), "2 / 3");
  // 400 units sideways with a drift of 20 upwards still counts as a swipe.
  Drag({page.x - 200, page.y}, {page.x + 200, page.y + 20});
  EXPECT_EQ(viewer()->pageIndex(), 0);
  Drag({page.x + 200, page.y}, {page.x - 200, page.y});
  EXPECT_EQ(viewer()->pageIndex(), 1);
  EXPECT_TRUE(panel->FindDescendant("Previous")->activeSelf());
  Tap(CenterOf("Next"));
  EXPECT_EQ(viewer()->pageIndex(), 2);
  // The arrow that leads nowhere is hidden, so the swipe below is what tests the end of the book.
  EXPECT_FALSE(panel->FindDescendant("Next")->activeSelf());
  Drag({page.x + 200, page.y}, {page.x - 200, page.y});
  EXPECT_EQ(viewer()->pageIndex(), 2);
  ASSERT_TRUE(StepUntil([&] { return viewer()->pageShown(); }));
  // A short drag is neither a tap nor a swipe.
  Drag({page.x - 100, page.y}, {page.x - 40, page.y});
  // The drag went 60 units to the right within the left half. Taken for a tap or for a swipe it
  // would have gone back to page 1, so staying on 2 rules out both.
  EXPECT_EQ(viewer()->pageIndex(), 2);

  // Closing hides the panel and lets the document go.
  Tap(CenterOf("closeBook"));
  // The viewer can still be asked for its state after this, since the panel is only hidden and not
  // destroyed.
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(viewer()->state(), PdfViewer::State::Empty);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(BookViewerTest, ReadingALongBookToTheEndKeepsAFewPagesOnly) {
  ServePdf(server, "/mmpdfs/books/long.pdf", testsupport::SimplePdf(40));
  Boot(server.Root());
  ShowBook("long");
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  ASSERT_EQ(viewer()->pageCount(), 40);
  size_t most = 0;
  // Starts at 1 because page 0 is already showing, and each page is waited for before the next
  // turn, so the count is taken at every stop through the book.
  for (int page = 1; page < 40; ++page) {
    viewer()->NextPage();
    ASSERT_TRUE(StepUntil([&] { return viewer()->pageShown(); })) << page;
    EXPECT_EQ(viewer()->pageIndex(), page);
    most = std::max(most, viewer()->pagesKept());
  }
  // Three are the current page and one neighbour on each side; the limit does not grow with the 40
  // pages.
  EXPECT_LE(most, 3u);
  EXPECT_GE(most, 2u);  // the neighbours are rendered ahead
}

TEST_F(BookViewerTest, ClosingWhileTheBookIsOnItsWayShowsNothingLaterAndOpeningAgainLoads) {
  server.On("/mmpdfs/books/slow.pdf", [&](Connection& c, const ReceivedRequest&) {
    // Holds the answer back until the test signals, and gives up after ten seconds so that a
    // failing test cannot hang the server.
    server.WaitFor("answer", std::chrono::seconds(10));
    c.Answer(200, "OK", "application/pdf", testsupport::SimplePdf(2));
  });
  Boot(server.Root());
  ShowBook("slow");
  // Waits until the request has reached the server, so that the book is closed with the download
  // really under way and not before it began.
  ASSERT_TRUE(StepUntil([&] { return server.ReceivedCount() == 1; }));
  controller->CloseBookViewer();
  server.Signal("answer");
  ASSERT_TRUE(StepUntil([&] { return engine->http()->InFlight() == 0; }));
  // Once the transport is idle, a few more frames give a late answer the chance to show up, if it
  // were going to.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(viewer()->state(), PdfViewer::State::Empty);
  EXPECT_FALSE(viewer()->pageImage()->sprite);

  // Given ahead of the second request, whose handler waits for it just as the first one did.
  server.Signal("answer");
  ShowBook("slow");
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_EQ(viewer()->pageCount(), 2);
  // Opening again asks the server anew; the answer that came after closing is not used.
  EXPECT_EQ(server.ReceivedCount(), 2u);
}

// One way for a book to fail: how the server answers, and the text that the panel must then show.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Refusal {
  const char* name;
  std::function<void(Connection&)> answer;
  std::string message;
};

class BookViewerRefuses : public BookViewerFixture, public testing::WithParamInterface<Refusal> {
 protected:
  testsupport::StagedServer server;
};

TEST_P(BookViewerRefuses, WithItsMessageOnTheOpenPanel) {
  // The answer is copied into the handler, which therefore does not depend on the test parameter
  // when the server calls it.
  server.On("/mmpdfs/books/bad.pdf", [answer = GetParam().answer](Connection& c, const ReceivedRequest&) { answer(c); });
  Boot(server.Root());
  ShowBook("bad");
  // Settled accepts a shown page as well, so the state has to be checked separately.
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_EQ(viewer()->state(), PdfViewer::State::Failed);
  EXPECT_EQ(TextOf("Message"), GetParam().message);
  // Neither a page number nor an arrow may be left on a book that has no pages to show.
  EXPECT_EQ(TextOf("PageNumber"), "");
  EXPECT_FALSE(panel->FindDescendant("Next")->activeSelf());
  EXPECT_TRUE(panel->activeSelf());  // open until the child closes it
  EXPECT_FALSE(viewer()->pageImage()->sprite);
  EXPECT_TRUE(exceptions.empty());
  // A tap or swipe on a failed book does nothing.
  Tap(CenterOf("Page"));
  EXPECT_EQ(viewer()->state(), PdfViewer::State::Failed);
}

// A complete, successful response with the given bytes. The transport has nothing to object to, so
// the refusal must come from reading the file.
auto Pdf(std::string bytes) {
  return [bytes](Connection& c) { c.Answer(200, "OK", "application/pdf", bytes); };
}

// A whole file of four pages, of which two cases below use the first half: one breaks off during
// the transfer, the other arrives complete but holds a cut file.
const std::string kGood = testsupport::SimplePdf(4);

// The first four cases fail as downloads and share one message, whatever the cause. The others
// arrive with status 200, and each expects the message of its own PdfError.
INSTANTIATE_TEST_SUITE_P(
    Files, BookViewerRefuses,
    testing::Values(
        Refusal{"NotOnTheHost", [](Connection& c) { c.Answer(404, "Not Found", "application/json", "{}"); },
                PdfViewer::kDownloadFailed},
        Refusal{"ServerError", [](Connection& c) { c.Answer(500, "Oops", "text/plain", "down"); },
                PdfViewer::kDownloadFailed},
        Refusal{"ConnectionReset", [](Connection& c) { c.Reset(); }, PdfViewer::kDownloadFailed},
        Refusal{"CutShortOnTheWire",
                [](Connection& c) {
                  // Written by hand because the header has to promise the full length while only
                  // half of the bytes follow. The transfer itself counts as failed, so the message
                  // is the download's and not the one for a truncated file.
                  c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kGood.size()) +
                          "\r\nConnection: close\r\n\r\n" + kGood.substr(0, kGood.size() / 2));
                },
                PdfViewer::kDownloadFailed},
        Refusal{"TruncatedFile", Pdf(kGood.substr(0, kGood.size() / 2)),
                std::string(platform::PdfErrorMessage(platform::PdfError::Truncated))},
        Refusal{"EmptyFile", Pdf(""), std::string(platform::PdfErrorMessage(platform::PdfError::Empty))},
        Refusal{"CaptivePortalPage", Pdf("<html>Please sign in</html>"),
                std::string(platform::PdfErrorMessage(platform::PdfError::NotPdf))},
        Refusal{"LockedWithAPassword", Pdf(testsupport::EncryptedPdf("secret", "owner")),
                std::string(platform::PdfErrorMessage(platform::PdfError::Locked))},
        Refusal{"MillionsOfPages", Pdf(testsupport::PdfClaimingPages(3'000'000)),
                std::string(platform::PdfErrorMessage(platform::PdfError::TooManyPages))},
        Refusal{"HugeImage", Pdf(testsupport::PdfWithImage(90'000, 90'000)),
                std::string(platform::PdfErrorMessage(platform::PdfError::HugeImage))}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
