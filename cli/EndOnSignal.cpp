// The signal handlers that clean up after an interrupted report.
#include "cli/EndOnSignal.h"

#include <signal.h>

#include <initializer_list>

#include "textfile/UnfinishedTemporary.h"

namespace cli {
namespace {

void OnEndingSignal(int number) {
  filereplace::RemoveUnfinishedTemporary();
  // The signal is held while its handler runs: it ends the program as soon
  // as the handler returns, the way it would have without one.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  raise(number);
}

}  // namespace

void RemoveTemporaryFileOnSignals() {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnEndingSignal;
    sigemptyset(&handler.sa_mask);
    for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handler.sa_mask, other);
    sigaction(number, &handler, nullptr);
  }
}

}  // namespace cli
