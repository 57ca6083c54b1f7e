#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "server/content_check.h"
#include "server/migrate.h"
#include "server/service.h"

namespace server {

int ServiceMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--check-content") return CheckContentMain(args);
  if (!args.empty() && args[0] == "migrate") return MigrateMain(args);
  ParsedOptions parsed = ParseOptions(args);
  if (parsed.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "marblemoor-service: %s\n%s", parsed.error.c_str(), UsageText().c_str());
    return 2;
  }

  // SIGINT and SIGTERM are taken by sigwait below; every thread started
  // from here on inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // Every open connection is a descriptor; a classroom's worth of idle
  // ones must not run into the default soft limit.
  if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  Service service(*parsed.options);
  if (std::string error = service.Start(); !error.empty()) {
    std::fprintf(stderr, "marblemoor-service: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s\n", service.BaseUrl().c_str());
  if (!service.demoText().empty()) std::fputs(service.demoText().c_str(), stdout);
  std::fflush(stdout);

  std::promise<bool> served;
  std::future<bool> servedResult = served.get_future();
  std::thread serving([&] {
    served.set_value(service.Serve());
  });

  int signal = 0;
  sigwait(&stopSignals, &signal);
  if (servedResult.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    std::fprintf(stderr, "marblemoor-service: stopping (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  }
  do {
    service.Stop();
  } while (servedResult.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
  serving.join();
  if (!servedResult.get()) {
    // A handler outlived the drain time; its thread still uses the storage,
    // so the process ends here without closing it.
    std::fprintf(stderr, "marblemoor-service: stopped with a request unfinished\n");
    std::fflush(nullptr);
    std::_Exit(0);
  }
  std::fprintf(stderr, "marblemoor-service: stopped\n");
  return 0;
}

}  // namespace server
