/*
 * Runs a function to its end on a new POSIX thread with a stack of the requested size, and turns a
 * failed setup step into a readable error.
 */
#include <pthread.h>

#include <cstring>
#include <string>

#include "shell/context_thread.h"

namespace orvex {
namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* threadMain(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  pthread_setname_np(pthread_self(), start->name.c_str());
  start->body();
  return nullptr;
}

}  // namespace

std::string osErrorText(int code) {
  char buffer[256] = {};
  // The GNU variant may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::expected<void, std::string> spawnAndJoin(std::string_view name, std::size_t stackBytes,
                                              std::function<void()> body) {
  pthread_attr_t attributes;
  if (int rc = pthread_attr_init(&attributes); rc != 0) return std::unexpected(osErrorText(rc));
  int rc = pthread_attr_setstacksize(&attributes, stackBytes);
  // Lives in this stack frame and is passed by pointer; the join below keeps it alive until the
  // thread is done with it.
  ThreadStart start{std::string(name), std::move(body)};
  pthread_t thread{};
  // These calls return the error number instead of setting errno. A refused stack size skips
  // creation, so the body never runs on a default stack.
  if (rc == 0) rc = pthread_create(&thread, &attributes, threadMain, &start);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return std::unexpected(osErrorText(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace orvex
