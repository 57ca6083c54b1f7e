// Groups: a teacher's classes (found by their picture code) and a parent's
// home group of children; rosters, sign-in through a class, and the groups
// of a user. Codes and hashes never leave the service; a roster read by
// its owner carries a fresh card key per child instead.
#include "server/demo_accounts.h"
#include "server/game_services.h"

namespace server {
namespace {

using nlohmann::json;

// The error answers below spell out 200 and 50 in their texts, so change those together with these
// limits.
constexpr size_t kMaxRoster = 200;
constexpr size_t kMaxGroupsPerOwner = 50;
constexpr int kCodePictures = 4;

// What anyone holding the class code may see of a member.
json PublicEntry(const UserRecord& user) {
  // The fields are named one by one, so a field added to UserRecord stays private until someone
  // lists it here.
  return {{"_id", user.id},           {"userType", user.userType}, {"firstName", user.firstName},
          {"lastName", user.lastName}, {"avatar", user.avatar},     {"username", user.username},
          {"grade", user.grade}};
}

json PublicRoster(GameServices& game, const std::string& groupId) {
  json roster = json::array();
  for (const UserRecord& user : game.storage.MembersOf(groupId)) roster.push_back(PublicEntry(user));
  return roster;
}

// The owner's view: each child also carries "startingWorld" and a card key
// as "iconPassword", which signs the child in on the owner's device.
json OwnerRoster(GameServices& game, const std::string& groupId, const std::map<std::string, std::string>& newCodes) {
  json roster = json::array();
  for (const UserRecord& user : game.storage.MembersOf(groupId)) {
    json entry = PublicEntry(user);
    entry["startingWorld"] = user.startingWorld;
    // Only children get a card key; a grown-up in the roster is listed without one.
    if (user.userType == "Player") entry["iconPassword"] = game.accounts.IssueCardKey(user.id);
    // Storage is given only the hash of a code, so the answer to the request that made the code is
    // the one place it can be shown.
    if (auto code = newCodes.find(user.id); code != newCodes.end()) entry["playerCode"] = code->second;
    roster.push_back(std::move(entry));
  }
  return roster;
}

json GroupJson(const GroupRecord& group, json roster, bool owner) {
  json out = {{"_id", group.id},
              {"groupName", group.name},
              {"avatar", group.avatar},
              {"active", group.active},
              {"gradeList", json::parse(group.gradeListJson, nullptr, false)},
              {"roster", std::move(roster)}};
  // The code goes to the owner alone. A parent's group has none, and the field is then left out.
  if (owner && !group.code.empty()) out["groupCode"] = group.code;
  return out;
}

bool IsGrownUp(const UserRecord& user) { return user.userType == "Teacher" || user.userType == "Parent"; }

void CreateGroup(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  if (!IsGrownUp(user)) {
    ReplyError(res, 403, "only a teacher or a parent can make a group");
    return;
  }
  // The body and field readers write the error answer themselves, so an empty result needs only a
  // return.
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto name = TextField(*body, "groupName", res, 100);
  if (!name) return;
  if (name->empty()) {
    ReplyError(res, 400, "\"groupName\" must not be empty");
    return;
  }
  // The values are matched to the fields by position, so the order in GroupRecord matters here.
  GroupRecord group{RandomHex(12), user.id, *name, "", "avatar-1", game.accounts.Now()};
  if (body->contains("active")) {
    auto active = BoolField(*body, "active", res);
    if (!active) return;
    group.active = *active;
  }
  if (body->contains("gradeList")) {
    const json& grades = (*body)["gradeList"];
    if (!grades.is_array() || grades.size() > 20 ||
        std::any_of(grades.begin(), grades.end(), [](const json& g) { return !g.is_string(); })) {
      ReplyError(res, 400, "\"gradeList\" must be an array of grade texts");
      return;
    }
    // The grades are stored as JSON text, which GroupJson parses again for each answer.
    group.gradeListJson = grades.dump();
  }
  if (body->contains("avatar")) {
    auto avatar = TextField(*body, "avatar", res, 50);
    if (!avatar) return;
    group.avatar = *avatar;
  }
  // An owner with 49 groups may make one more; with 50 the request is refused.
  if (game.storage.GroupsOwnedBy(user.id).size() >= kMaxGroupsPerOwner) {
    ReplyError(res, 409, "this account has as many groups as it can have (50)");
    return;
  }
  // A teacher's group is a class that children find by its picture code.
  bool created = false;
  // A failed creation is taken as a code already in use and tried again with a new one. Attempts 0
  // to 24 use 4 pictures, which give 6^4 = 1296 codes; attempts 25 to 49 use 5, which give 7776,
  // so a crowded code space does not block new classes.
  for (int attempt = 0; attempt < 50 && !created; ++attempt) {
    if (user.userType == "Teacher") group.code = RandomPictureCode(kCodePictures + attempt / 25);
    created = game.storage.CreateGroup(group);
  }
  if (!created) {
    ReplyError(res, 503, "no free class code was found; try again");
    return;
  }
  ReplyJson(res, 201, GroupJson(group, json::array(), true));
}

// A group the user owns; otherwise answers 404 (another owner's group
// answers as one that does not exist).
std::optional<GroupRecord> OwnedGroup(GameServices& game, const UserRecord& user, const std::string& id, Response& res) {
  std::optional<GroupRecord> group = game.storage.FindGroup(id);
  if (!group || group->ownerId != user.id) {
    ReplyError(res, 404, "no such group");
    return std::nullopt;
  }
  return group;
}

// Gathers every change first and hands them to storage in one call at the end. A bad entry
// anywhere in the list therefore returns before anything is written.
void UpdateRoster(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<GroupRecord> group = OwnedGroup(game, user, req.matches[1], res);
  if (!group) return;
  std::optional<json> body = JsonBody(req, res);
  if (!body) return;
  if (!body->is_array() || body->size() > kMaxRoster) {
    ReplyError(res, 400, "the body must be an array of at most 200 roster entries");
    return;
  }
  std::set<std::string> members;
  for (const UserRecord& member : game.storage.MembersOf(group->id)) members.insert(member.id);
  // `order` holds the ids in the order sent, old and new alike. `newCodes` keeps plain codes for
  // the answer only. `newHashes` is for accounts that already exist, as a new child carries the
  // hash in its own record.
  std::vector<std::string> order;
  std::vector<UserRecord> newUsers;
  std::map<std::string, std::string> newCodes;
  std::vector<std::pair<std::string, std::string>> newHashes;
  for (size_t i = 0; i < body->size(); ++i) {
    const json& entry = (*body)[i];
    const std::string where = "roster entry " + std::to_string(i);
    if (!entry.is_object()) {
      ReplyError(res, 400, where + " must be an object");
      return;
    }
    // An entry names an account by "_id" or "username"; the owner may list
    // its members, accounts made for it, and students registered without
    // an owner that no group holds yet.
    std::optional<UserRecord> existing;
    // "_id" goes first; "username" is looked at only when "_id" is missing or not a text.
    if (entry.contains("_id") && entry["_id"].is_string()) {
      existing = game.storage.FindUser(entry["_id"]);
    } else if (entry.contains("username") && entry["username"].is_string()) {
      existing = game.storage.FindUserByUsername(entry["username"]);
    }
    if (existing) {
      const bool allowed = members.count(existing->id) || existing->createdBy == user.id ||
                           (existing->createdBy.empty() && existing->userType == "Player" &&
                            game.storage.GroupsWithMember(existing->id).empty());
      if (!allowed) {
        ReplyError(res, 403, where + " names an account that is not in this group");
        return;
      }
      // An account named twice counts once, at its first place. Skipping it before the next step
      // also keeps it from getting two codes.
      if (std::find(order.begin(), order.end(), existing->id) != order.end()) continue;
      order.push_back(existing->id);
      // The marker stands where a hash would be. Accounts that already have a code keep it, so
      // saving a roster again does not make printed codes useless.
      if (existing->passwordHash == kNoCodeYet) {
        // A registered student gets a code when a roster takes them in.
        const std::string code = RandomPictureCode(kCodePictures);
        std::optional<std::string> hash = game.accounts.Hash(code);
        if (!hash) {
          ReplyError(res, 503, "the service is busy; try again in a moment");
          return;
        }
        newHashes.emplace_back(existing->id, std::move(*hash));
        newCodes[existing->id] = code;
      }
      continue;
    }
    // An unknown "_id" is an error, but an unknown "username" goes on as a new child, who gets a
    // generated name instead of the one sent.
    if (entry.contains("_id")) {
      ReplyError(res, 404, where + " names no account");
      return;
    }
    UserRecord child;
    child.userType = entry.value("userType", std::string("Player"));
    // "Student" is accepted as another word for "Player". Other types are refused, so a roster
    // cannot create a teacher or a parent.
    if (child.userType == "Student") child.userType = "Player";
    if (child.userType != "Player") {
      ReplyError(res, 400, where + ": only children (\"userType\": \"Player\") can be added");
      return;
    }
    auto first = TextField(entry, "firstName", res, 100);
    if (!first) return;
    auto last = TextField(entry, "lastName", res, 100);
    if (!last) return;
    if (first->empty()) {
      ReplyError(res, 400, where + ": \"firstName\" must not be empty");
      return;
    }
    child.firstName = *first;
    child.lastName = *last;
    if (entry.contains("grade")) {
      auto grade = TextField(entry, "grade", res, 20);
      if (!grade) return;
      child.grade = *grade;
    }
    if (entry.contains("avatar")) {
      auto avatar = TextField(entry, "avatar", res, 50);
      if (!avatar) return;
      child.avatar = *avatar;
    }
    if (entry.contains("startingWorld")) {
      // Without worlds LastWorldId gives 0, and a range from 1 to 0 would refuse every value, so
      // the upper end is at least 1. With worlds up to 7, 1 to 7 are accepted.
      auto world = IntegerField(entry, "startingWorld", res, 1, std::max<int64_t>(1, game.content.Current()->LastWorldId()));
      if (!world) return;
      child.startingWorld = static_cast<int>(*world);
    }
    // The code is made only after the entry has passed its checks, so no hashing is spent on an
    // entry that is refused.
    const std::string code = RandomPictureCode(kCodePictures);
    std::optional<std::string> hash = game.accounts.Hash(code);
    if (!hash) {
      ReplyError(res, 503, "the service is busy; try again in a moment");
      return;
    }
    std::string stem;
    // Keeps up to 12 letters and digits in lower case: "Mary-Ann" gives "maryann". The cast is
    // needed because isalnum is undefined for negative char values. A name with nothing to keep
    // becomes "player", and the random tail tells children with the same first name apart.
    for (char c : child.firstName) {
      if (std::isalnum(static_cast<unsigned char>(c)) && stem.size() < 12) stem += static_cast<char>(std::tolower(c));
    }
    child.username = (stem.empty() ? "player" : stem) + "-" + RandomHex(4);
    child.id = RandomHex(12);
    child.passwordHash = std::move(*hash);
    child.createdAt = game.accounts.Now();
    // This lets the same owner list the child in another of their groups later, through the check
    // for existing accounts above.
    child.createdBy = user.id;
    order.push_back(child.id);
    // The id is used here before the record is moved away on the next line.
    newCodes[child.id] = code;
    newUsers.push_back(std::move(child));
  }
  if (!game.storage.SetRoster(group->id, newUsers, order, newHashes)) {
    ReplyError(res, 409, "a new user name was taken; nothing changed");
    return;
  }
  ReplyJson(res, 200, GroupJson(*group, OwnerRoster(game, group->id, newCodes), true));
}

// Needs no sign-in, so wrong codes are counted by the caller's address to slow down guessing.
void GroupByCode(GameServices& game, const Request& req, Response& res) {
  std::optional<std::string> code = req.Query("groupCode");
  if (!code || code->empty() || code->size() > 100) {
    ReplyError(res, 400, "ask with ?groupCode=...");
    return;
  }
  Throttle& throttle = game.accounts.addressThrottle();
  // The prefix keeps these counts apart from others in the same throttle.
  const std::string key = "class-code:" + req.remoteAddress;
  // Asked before the lookup, so an address that has to wait learns nothing, even with a right
  // code.
  if (int64_t wait = throttle.WaitFor(key); wait > 0) {
    ReplySlowedDown(res, wait);
    return;
  }
  std::optional<GroupRecord> group = game.storage.FindGroupByCode(*code);
  // A class that is not active answers like an unknown code and counts as a failed try.
  if (!group || !group->active) {
    throttle.Failed(key);
    ReplyError(res, 404, "no class has this code");
    return;
  }
  ReplyJson(res, 200, GroupJson(*group, PublicRoster(game, group->id), false));
}

// Signs a child in with the roster entry they picked and their code. The answer carries the token
// and the class as its members may see it.
void GroupLogin(GameServices& game, const Request& req, Response& res) {
  std::optional<GroupRecord> group = game.storage.FindGroup(req.matches[1]);
  if (!group) {
    ReplyError(res, 404, "no such group");
    return;
  }
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  if (!body->contains("user") || !(*body)["user"].is_object()) {
    ReplyError(res, 400, "\"user\" must be the roster entry");
    return;
  }
  auto password = TextField(*body, "password", res, kMaxSecretBytes);
  if (!password) return;
  const json& entry = (*body)["user"];
  std::optional<UserRecord> user;
  if (entry.contains("_id") && entry["_id"].is_string()) {
    user = game.storage.FindUser(entry["_id"]);
  } else if (entry.contains("username") && entry["username"].is_string()) {
    user = game.storage.FindUserByUsername(entry["username"]);
  }
  bool member = false;
  if (user) {
    // Compares ids from storage, so what the request claims about the user beyond "_id" or
    // "username" has no effect.
    for (const UserRecord& m : game.storage.MembersOf(group->id)) member = member || m.id == user->id;
  }
  // Someone not in the class fails like a wrong code, and counts against
  // the class.
  Accounts::SignInResult result =
      game.accounts.Authenticate(member ? user : std::nullopt, *password, {"g-login:" + group->id});
  switch (result.status) {
    case Accounts::SignIn::kSignedIn:
      ReplyJson(res, 200, {{"group", {{"_id", group->id}, {"roster", PublicRoster(game, group->id)}}},
                           {"token", result.token}});
      return;
    case Accounts::SignIn::kBusy: ReplyError(res, 503, "too many sign-ins at once; try again in a moment"); return;
    case Accounts::SignIn::kSlowedDown: ReplySlowedDown(res, result.retryAfter); return;
    case Accounts::SignIn::kRefused: ReplyError(res, 401, "that code is not right"); return;
  }
}

void GroupsOfUser(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  // The id in the path must be the signed-in user's own; it cannot be used to read someone else's
  // groups.
  if (req.matches[1] != user.id) {
    ReplyError(res, 403, "only your own groups can be listed");
    return;
  }
  json groups = json::array();
  for (const GroupRecord& group : game.storage.GroupsOwnedBy(user.id)) {
    // Each listing asks for a new card key for every child in the user's own groups, so this read
    // is not free of side effects.
    groups.push_back(GroupJson(group, OwnerRoster(game, group.id, {}), true));
  }
  for (const GroupRecord& group : game.storage.GroupsWithMember(user.id)) {
    // An owner who is also a member already has the group from the loop above; skipping it here
    // avoids listing it twice. Other groups are shown without their code or card keys.
    if (group.ownerId != user.id) groups.push_back(GroupJson(group, PublicRoster(game, group.id), false));
  }
  ReplyJson(res, 200, groups);
}

}  // namespace

// Finding a class and signing in through it are open to callers without a token, since a child has
// none yet. The two routes whose handlers work with password hashes are marked kHashing; a new
// route that hashes needs the same mark.
void RegisterGroupRoutes(Router& router, GameServices& game) {
  router.Get("/group", [&game](const Request& req, Response& res) { GroupByCode(game, req, res); });
  router.Post("/group", SignedInRoute(game, CreateGroup));
  router.Post("/group/{groupID}/roster", SignedInRoute(game, UpdateRoster), Router::Work::kHashing);
  router.Post("/group/{groupID}/login", [&game](const Request& req, Response& res) { GroupLogin(game, req, res); },
              Router::Work::kHashing);
  router.Get("/user/{userID}/group", SignedInRoute(game, GroupsOfUser));
}

}  // namespace server
