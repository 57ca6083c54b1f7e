#include <signal.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "server/content_check.h"
#include "server/service.h"

namespace server {

int ServiceMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--check-content") return CheckContentMain(args);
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
    bool ok = service.Serve();
    served.set_value(ok);
    if (!ok) ::kill(::getpid(), SIGTERM);  // wake the wait below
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
  const bool ok = servedResult.get();
  if (!ok) {
    std::fprintf(stderr, "marblemoor-service: the server stopped unexpectedly\n");
    return 1;
  }
  std::fprintf(stderr, "marblemoor-service: stopped\n");
  return 0;
}

}  // namespace server
