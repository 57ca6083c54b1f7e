// Sign-in and tokens over a real store with a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>
#include <sstream>
#include <string>

#include "server/accounts.h"
#include "server/sqlite_storage.h"
#include "tests/support/temp_dir.h"

using server::Accounts;
using testsupport::TempDir;

namespace {

// The cheapest argon2id libsodium allows: these tests check behaviour, not
// cost.
constexpr server::HashCost kQuick{1, 8192};

// Each test gets its own database with one teacher account in it. The clock is the member now, so
// a test moves time by adding to it.
class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server::InitSecrets());
    std::string error;
    // A failed ASSERT in SetUp ends it and gtest then skips the test body, so no test runs with a
    // null store.
    store = server::SqliteStorage::Open(dir / "marblemoor.db", error);
    ASSERT_TRUE(store) << error;
    // The lambda captures this and reads now at each call, so a later change to now reaches
    // accounts. With a lifetime of 3600, a token made at 1'000'000 is good up to 1'003'599 and
    // expired at 1'003'600.
    accounts = std::make_unique<Accounts>(*store, pool, [this] { return now; }, 3600, kQuick);
    user.username = "Teacher@Example.com";
    user.userType = "Teacher";
    // Nothing above sets user.id, yet the tests compare against it, so they rely on CreateAccount
    // to fill it in.
    ASSERT_EQ(accounts->CreateAccount(user, "correct horse"), Accounts::Create::kCreated);
  }

  // In WAL mode SQLite leaves recent commits in the -wal file until a checkpoint. Reading the main
  // file alone could miss the rows just written, and a search for a leaked secret would then pass
  // without having looked at them.
  std::string DatabaseBytes() {
    std::ostringstream all;
    for (const char* name : {"marblemoor.db", "marblemoor.db-wal"}) {
      std::ifstream in(dir / name, std::ios::binary);
      // Inserting an empty or unopened file sets failbit on the string stream, which blocks later
      // inserts but keeps the text collected so far. The -wal file may be absent, so it has to
      // come last.
      all << in.rdbuf();
    }
    return all.str();
  }

  // Members are destroyed in reverse order: accounts goes before the clock, pool and store it was
  // built on, and dir outlives the store whose file lies in it. Keep that order when adding
  // members.
  TempDir dir;
  std::unique_ptr<server::SqliteStorage> store;
  server::HashPool pool{2, 10};
  int64_t now = 1'000'000;
  std::unique_ptr<Accounts> accounts;
  server::UserRecord user;
};

TEST_F(AccountsTest, TheRightPasswordSignsInAndNothingElseDoes) {
  Accounts::SignInResult ok = accounts->Authenticate("teacher@example.COM", "correct horse");
  ASSERT_EQ(ok.status, Accounts::SignIn::kSignedIn);
  EXPECT_EQ(ok.userId, user.id);
  EXPECT_EQ(ok.token.size(), 64u);
  struct Case {
    const char* username;
    const char* password;
  };
  // A trailing space counts as part of the password. An unknown name gives the same kRefused as a
  // wrong password, so the status does not reveal which names exist.
  for (Case c : {Case{"Teacher@Example.com", "correct horse "}, Case{"Teacher@Example.com", ""},
                 Case{"nobody@example.com", "correct horse"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.username) + " / " + c.password);
    Accounts::SignInResult refused = accounts->Authenticate(c.username, c.password);
    EXPECT_EQ(refused.status, Accounts::SignIn::kRefused);
    EXPECT_TRUE(refused.token.empty());
  }
  // One byte over the limit is refused with the same status as a wrong password.
  EXPECT_EQ(accounts->Authenticate(user.username, std::string(server::kMaxSecretBytes + 1, 'x')).status,
            Accounts::SignIn::kRefused);
  EXPECT_EQ(accounts->CreateAccount(user, "another"), Accounts::Create::kTaken);
}

TEST_F(AccountsTest, ATokenIsGoodUntilItExpires) {
  const std::string token = accounts->Authenticate(user.username, "correct horse").token;
  EXPECT_EQ(accounts->Check(token).status, Accounts::Token::kValid);
  EXPECT_EQ(accounts->Check(token).user->id, user.id);
  std::string tampered = token;
  // The replacement depends on the character found there, so the token really changes even if it
  // already holds an 'a', while its length stays the same.
  tampered[10] = tampered[10] == 'a' ? 'b' : 'a';
  EXPECT_EQ(accounts->Check(tampered).status, Accounts::Token::kUnknown);
  EXPECT_EQ(accounts->Check("").status, Accounts::Token::kMissing);
  EXPECT_EQ(accounts->Check(std::string(10000, 'a')).status, Accounts::Token::kUnknown);
  // The clock now reads 1'003'599, the last moment at which the token is good. One more step
  // reaches 1'003'600, so the end of the lifetime is exclusive.
  now += 3599;
  EXPECT_EQ(accounts->Check(token).status, Accounts::Token::kValid);
  now += 1;
  // kExpired rather than kUnknown means the session was still found. It turns to kUnknown only
  // after the sign-in below.
  EXPECT_EQ(accounts->Check(token).status, Accounts::Token::kExpired);
  EXPECT_FALSE(accounts->Check(token).user);
  // A new sign-in gives a new token and clears the expired session away.
  const std::string fresh = accounts->Authenticate(user.username, "correct horse").token;
  EXPECT_NE(fresh, token);
  EXPECT_EQ(accounts->Check(fresh).status, Accounts::Token::kValid);
  EXPECT_EQ(accounts->Check(token).status, Accounts::Token::kUnknown);
}

TEST_F(AccountsTest, NeitherThePasswordNorTheTokenIsStoredAsItIs) {
  const std::string token = accounts->Authenticate(user.username, "correct horse").token;
  std::optional<server::UserRecord> stored = store->FindUser(user.id);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->passwordHash.starts_with("$argon2id$")) << stored->passwordHash;
  EXPECT_TRUE(server::VerifySecret(stored->passwordHash, "correct horse"));
  const std::string bytes = DatabaseBytes();
  // Without this check an unreadable database would give an empty string, and both searches for
  // secrets would pass for nothing.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
  EXPECT_EQ(bytes.find(token), std::string::npos);
  // Finding the digest proves that the bytes searched do include the session, which gives the
  // failed search for the token its meaning.
  EXPECT_NE(bytes.find(server::TokenDigest(token)), std::string::npos);
}

TEST(Secrets, TheDefaultHashIsArgon2idAndSaltedAndTokensAreRandom) {
  ASSERT_TRUE(server::InitSecrets());
  const std::string a = server::HashSecret("1,2,3,4");
  const std::string b = server::HashSecret("1,2,3,4");
  EXPECT_NE(a, b);  // a new salt each time
  // The m value is in KiB, so the default cost is 32 MiB of memory and three passes. kQuick plays
  // no part in this test.
  EXPECT_TRUE(a.starts_with("$argon2id$v=19$m=32768,t=3,p=1$")) << a;
  EXPECT_TRUE(server::VerifySecret(b, "1,2,3,4"));
  EXPECT_FALSE(server::VerifySecret(b, "1,2,3,5"));
  // A stored text that is no hash at all counts as a mismatch.
  EXPECT_FALSE(server::VerifySecret("not a hash", "1,2,3,4"));
  EXPECT_NE(server::NewToken(), server::NewToken());
  // Unlike HashSecret, the digest has no random salt: a presented token must lead to the same
  // digest again to be matched with its session.
  EXPECT_EQ(server::TokenDigest("abc"), server::TokenDigest("abc"));
  EXPECT_NE(server::TokenDigest("abc"), server::TokenDigest("abd"));
}

TEST(Secrets, PlayerCodesAreToldFromPasswordsByTheirShape) {
  for (const char* code : {"3,0,5,1", "0,0,0,0", "5,5,5,5"}) EXPECT_TRUE(server::LooksLikePictureCode(code)) << code;
  // The accepted shape is four single digits from 0 to 5 with commas between and nothing around
  // them. "3;0;5;1" and "a,b,c,d" have the right length, so a check of length alone would let them
  // through.
  for (const char* other : {"6,0,0,0", "3,0,5", "3,0,5,1,2", "3;0;5;1", "30,5,1", "3,0,5,1 ", ",3,0,5", "", "a,b,c,d",
                            "correct horse"}) {
    EXPECT_FALSE(server::LooksLikePictureCode(other)) << other;
  }
}

// HashCost counts bytes and the hash text counts KiB, so kQuick's 8192 shows as m=8. Picture codes
// get m=1024 although the fixture passes kQuick, so their cost does not follow the constructor
// argument.
TEST_F(AccountsTest, PlayerCodesGetTheirOwnCostAndOldHashesMoveToTheirKindsCost) {
  const std::string codeParams = "$argon2id$v=19$m=1024,t=1,p=1$";
  server::UserRecord child;
  child.username = "kid";
  child.userType = "Player";
  ASSERT_EQ(accounts->CreateAccount(child, "3,0,5,1"), Accounts::Create::kCreated);
  EXPECT_TRUE(store->FindUser(child.id)->passwordHash.starts_with(codeParams));
  EXPECT_TRUE(accounts->Hash("1,1,2,2")->starts_with(codeParams));
  EXPECT_TRUE(accounts->Hash("a password")->starts_with("$argon2id$v=19$m=8,t=1,p=1$"));

  // A child whose code was hashed at the password cost, as before codes
  // had a cost of their own.
  server::UserRecord old;
  // This record goes straight into the store, past Accounts, so the id must be set by hand and the
  // hash keeps its old cost.
  old.id = "old-kid";
  old.username = "old-kid";
  old.userType = "Player";
  old.passwordHash = server::HashSecret("2,2,4,1", server::DefaultHashCost());
  ASSERT_TRUE(store->CreateUser(old));
  EXPECT_EQ(accounts->Authenticate("old-kid", "2,2,4,0").status, Accounts::SignIn::kRefused);
  EXPECT_EQ(store->FindUser("old-kid")->passwordHash, old.passwordHash) << "a wrong code changes nothing";
  // A new hash needs the plain code, which is at hand only during a sign-in, so the move to the
  // new cost happens here.
  const Accounts::SignInResult first = accounts->Authenticate("old-kid", "2,2,4,1");
  ASSERT_EQ(first.status, Accounts::SignIn::kSignedIn);
  const std::string moved = store->FindUser("old-kid")->passwordHash;
  EXPECT_TRUE(moved.starts_with(codeParams)) << moved;
  EXPECT_TRUE(server::VerifySecret(moved, "2,2,4,1"));
  EXPECT_EQ(accounts->Check(first.token).status, Accounts::Token::kValid);
  // At its cost already: the next sign-in keeps the hash.
  ASSERT_EQ(accounts->Authenticate("old-kid", "2,2,4,1").status, Accounts::SignIn::kSignedIn);
  // Each hash has a fresh salt, so even a new hash at the same cost would differ. Equal text
  // therefore proves that none was made.
  EXPECT_EQ(store->FindUser("old-kid")->passwordHash, moved);

  // Passwords move to the password cost the same way, up or down.
  Accounts dearer(*store, pool, [this] { return now; }, 3600, server::HashCost{2, 16384});
  // dearer works on the same store at cost {2, 16384}, which shows as m=16,t=2. The sign-in
  // through accounts below brings the same user back down to m=8,t=1.
  const Accounts::SignInResult teacher = dearer.Authenticate(user.username, "correct horse");
  ASSERT_EQ(teacher.status, Accounts::SignIn::kSignedIn);
  EXPECT_TRUE(store->FindUser(user.id)->passwordHash.starts_with("$argon2id$v=19$m=16,t=2,p=1$"));
  EXPECT_EQ(accounts->Authenticate(user.username, "correct horse").status, Accounts::SignIn::kSignedIn);
  EXPECT_TRUE(store->FindUser(user.id)->passwordHash.starts_with("$argon2id$v=19$m=8,t=1,p=1$"));
  // The hash was replaced again after this token was issued, so a change of cost does not end open
  // sessions.
  EXPECT_EQ(dearer.Check(teacher.token).status, Accounts::Token::kValid);
}

TEST(HashPool, ABurstBeyondTheWaitingLimitIsTurnedAwayNotQueued) {
  // One job can run and one can wait.
  server::HashPool pool(1, 1);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> running{false};
  // One job runs, one waits, and a third finds the queue full.
  std::thread first([&] {
    pool.Run<int>([&] {
      // Set from inside the job, so the main thread knows the worker is taken before it starts the
      // second job. Otherwise the second might not have to wait.
      running = true;
      gate.wait();
      return 1;
    });
  });
  while (!running) std::this_thread::yield();
  std::optional<int> waited;
  std::thread second([&] { waited = pool.Run<int>([] { return 2; }); });
  while (pool.waiting() == 0) std::this_thread::yield();
  // The gate is still shut, so the refusal has to come at once. If this job were queued instead,
  // Run would block here and release would never be reached.
  EXPECT_EQ(pool.Run<int>([] { return 3; }), std::nullopt);
  release.set_value();
  first.join();
  second.join();
  // The second thread writes waited, so it may be read only after the join.
  EXPECT_EQ(waited, 2);
  // A refusal is not lasting: once the queue has drained, the pool takes jobs again.
  EXPECT_EQ(pool.Run<int>([] { return 4; }), 4);
}

}  // namespace
