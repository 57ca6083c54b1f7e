-- wrk script for bench/scale-table.sh: each request is one of many signed-in
-- players' (round robin over the "token id" lines of PLAYERS), either the
-- stage list of world 1 (ROUTE=stages) or a stage result (ROUTE=progress).
local players = {}
local route = os.getenv("ROUTE") or "stages"
local next = 1

function init(args)
  for line in io.lines(os.getenv("PLAYERS")) do
    local token, id = line:match("^(%S+) (%S+)$")
    if token then players[#players + 1] = {token = token, id = id} end
  end
  -- Threads start at different players.
  next = math.random(#players)
end

local function body(p, n)
  return string.format('[{"playerID":"%s","level":%d,"isMastered":%s,"stars":%d}]', p.id, 1 + n % 3,
    n % 5 == 0 and "true" or "false", n % 4)
end

local n = 0
function request()
  local p = players[next]
  next = next % #players + 1
  n = n + 1
  if route == "progress" then
    return wrk.format("PUT", "/user/progressNoResponse",
      {["Authorization"] = p.token, ["Content-Type"] = "application/json"}, body(p, n))
  end
  return wrk.format("GET", "/stage/world/1", {["Authorization"] = p.token})
end
