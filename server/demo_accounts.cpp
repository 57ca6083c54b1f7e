/*
 * Sets up a fixed cast of demo sign-ins with random secrets and returns a readable sheet listing
 * them. A setting in storage tells a first run from later ones, which just read the sheet back
 * from the data folder. On a first run the adults are created before the groups they own and the
 * players they create, because both need the adult's id. Each step adds its line to the text,
 * which is written out before the setting is stored.
 */
#include "server/demo_accounts.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace server {
namespace {

struct DemoPerson {
  const char* username;
  const char* userType;
  const char* firstName;
  const char* lastName;
  const char* grade;
};

constexpr DemoPerson kTeacher{"demo.teacher@example.com", "Teacher", "Demo", "Teacher", ""};
constexpr DemoPerson kParent{"demo.parent@example.com", "Parent", "Demo", "Parent", ""};
constexpr DemoPerson kChildren[] = {{"demo_child_1", "Player", "Ada", "Demo", "K/SK"},
                                    {"demo_child_2", "Player", "Ben", "Demo", "1"}};
constexpr DemoPerson kStudents[] = {{"demo_student_1", "Player", "Cleo", "Demo", "1"},
                                    {"demo_student_2", "Player", "Dev", "Demo", "1"},
                                    {"demo_student_3", "Player", "Eli", "Demo", "2"},
                                    {"demo_student_4", "Player", "Fay", "Demo", "2"}};

// Returns the id the record holds after CreateAccount, or an empty string with error set; callers
// stop at an empty id.
std::string Create(GameServices& game, const DemoPerson& person, const std::string& secret, std::string& error,
                   const std::string& createdBy = "") {
  UserRecord user;
  user.createdBy = createdBy;
  user.username = person.username;
  user.userType = person.userType;
  user.firstName = person.firstName;
  user.lastName = person.lastName;
  user.grade = person.grade;
  // Adults use their address as username, so it doubles as their email; players get none.
  user.email = user.userType == "Player" ? "" : person.username;
  if (game.accounts.CreateAccount(user, secret) != Accounts::Create::kCreated) {
    error = std::string("cannot create the demo account ") + person.username + " (the name is taken)";
    return {};
  }
  return user.id;
}

std::string Line(const char* role, const DemoPerson& person, const char* secretName, const std::string& secret) {
  std::ostringstream line;
  line << "  " << role << " " << person.username << " (" << person.firstName << " " << person.lastName << "), "
       << secretName << " " << secret << "\n";
  return line.str();
}

}  // namespace

// Gives slots numbers joined by commas, such as "2,0,5,1" for four; the comma goes before each
// number but the first.
std::string RandomPictureCode(int slots) {
  std::string code;
  for (int i = 0; i < slots; ++i) {
    if (i) code += ",";
    code += std::to_string(RandomBelow(6));
  }
  return code;
}

std::string EnsureDemoAccounts(GameServices& game, const std::filesystem::path& dataDir, std::string& error) {
  const std::filesystem::path sheet = dataDir / kDemoSheet;
  if (game.storage.GetSetting("demo_accounts")) {
    std::ifstream in(sheet);
    std::ostringstream text;
    text << in.rdbuf();
    // An unopened file shows in the stream state, but an empty one does not, hence the second
    // test.
    if (!in || text.str().empty()) {
      return "demo accounts: created earlier, but their sign-in sheet " + sheet.string() +
             " is gone; start with a new --data-dir to get new ones\n";
    }
    return text.str();
  }
  std::string text = "demo accounts (this sheet is kept in " + sheet.string() + "):\n";
  // The secret is kept in a local because the sheet must show the same text that Create receives.
  const std::string teacherPassword = RandomHex(6);
  const std::string teacherId = Create(game, kTeacher, teacherPassword, error);
  if (teacherId.empty()) return {};
  text += Line("teacher", kTeacher, "password", teacherPassword);

  const std::string parentPassword = RandomHex(6);
  const std::string parentId = Create(game, kParent, parentPassword, error);
  if (parentId.empty()) return {};
  text += Line("parent", kParent, "password", parentPassword);
  GroupRecord home{RandomHex(12), parentId, "Demo Parent's Group", "", "avatar-1", game.accounts.Now()};
  game.storage.CreateGroup(home);
  // Each child is recorded as created by the parent and joins the parent's group; the students
  // below are tied to the teacher and class in the same way.
  for (const DemoPerson& child : kChildren) {
    const std::string code = RandomPictureCode(4);
    const std::string id = Create(game, child, code, error, parentId);
    if (id.empty()) return {};
    game.storage.AddGroupMember(home.id, id);
    text += Line("  child", child, "code", code);
  }

  GroupRecord room{RandomHex(12), teacherId, "Demo Class", "", "avatar-2", game.accounts.Now()};
  // A false result means the group was not stored, so a new class code is drawn until one is
  // accepted. The code is the only field that changes between tries.
  do {
    room.code = RandomPictureCode(4);
  } while (!game.storage.CreateGroup(room));
  text += "  class \"Demo Class\" of the teacher, class code " + room.code + "\n";
  for (const DemoPerson& student : kStudents) {
    const std::string code = RandomPictureCode(4);
    const std::string id = Create(game, student, code, error, teacherId);
    if (id.empty()) return {};
    game.storage.AddGroupMember(room.id, id);
    text += Line("  student", student, "player code", code);
  }

  // The sheet first (owner-only), then the mark: a failed write leaves no
  // accounts without a sheet behind unnoticed.
  {
    // With this mask a new sheet is owner-only from the moment it exists. The mask belongs to the
    // whole process, so the old value is put back right after.
    const mode_t old = ::umask(077);
    std::ofstream out(sheet, std::ios::trunc);
    out << text;
    // Flushing pushes buffered text out now, so that a failed write shows in the stream test
    // below.
    out.flush();
    ::umask(old);
    if (!out) {
      error = "cannot write the demo sign-in sheet " + sheet.string();
      return {};
    }
  }
  // The mask affects only newly created files; a sheet that already existed keeps its old mode
  // when truncated, so the mode is set here as well.
  std::filesystem::permissions(sheet, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  game.storage.PutSetting("demo_accounts", "created");
  return text;
}

}  // namespace server
