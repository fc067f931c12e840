/*
 * Exchanges JSON messages, each ended by a zero byte, with the browser over its two debugging
 * pipes. Senders only queue their text; one thread writes it out while another reads, so a full
 * pipe holds up neither the callers nor the reading. A command's number links it to its callback
 * in a shared table until the answer takes it out or the browser's end fails it. Answers and
 * events are handed on from the reading thread, so waiting there for another answer would block
 * the very thread that has to deliver it.
 */
#include "tests/chromium/stand_in/devtools_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <future>
#include <memory>

namespace orvex::host::chromium {
namespace {

// Writes everything unless `wake` becomes readable first. A pipe that polls writable takes
// PIPE_BUF bytes without blocking, so no write can hold the thread past a wake-up.
bool writeAll(int fd, int wake, const char* data, std::size_t size) {
  while (size > 0) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
    const int ready = poll(fds, wake >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    // The wake-up is looked at before the pipe, so a stop wins even while the pipe could take
    // more.
    if (ready < 0 || (wake >= 0 && fds[1].revents != 0)) return false;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    if (fds[0].revents == 0) continue;
    // With a PIPE_BUF of 4096, a text of 10000 bytes goes out as 4096, 4096 and 1808, with a fresh
    // poll before each piece.
    const ssize_t written = write(fd, data, std::min<std::size_t>(size, PIPE_BUF));
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

constexpr char kBrowserGone[] = "the browser has gone";

}  // namespace

DevToolsConnection::DevToolsConnection(ChromiumProcess process, Handlers handlers)
    : process_(std::move(process)), handlers_(std::move(handlers)) {
  // An end marked -1 is left out of the polls and is neither written to nor closed.
  if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  if (pipe2(writerWake_, O_CLOEXEC) != 0) writerWake_[0] = writerWake_[1] = -1;
  // The threads start last, since both use the process and the wake pipes at once.
  reader_ = std::jthread([this](std::stop_token stop) { readLoop(std::move(stop)); });
  writer_ = std::jthread([this](std::stop_token stop) { writeLoop(std::move(stop)); });
}

// The stop is requested before the byte is written, so the woken reader finds it set. A second
// call does nothing more, because the thread is no longer joinable. Calling this on the reader
// thread would make it join itself.
void DevToolsConnection::stopReading() {
  reader_.request_stop();
  if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
  if (reader_.joinable()) reader_.join();
}

// The reader ends first, so no handler runs after that. The writer may be waiting for work or for
// room in the pipe: the stop request ends the first wait, the byte the second. The wake pipes are
// closed only once neither thread can poll them.
DevToolsConnection::~DevToolsConnection() {
  stopReading();
  writer_.request_stop();
  if (writerWake_[1] >= 0) (void)!write(writerWake_[1], "x", 1);
  if (writer_.joinable()) writer_.join();
  failPending(kBrowserGone);
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
  for (const int fd : writerWake_) {
    if (fd >= 0) close(fd);
  }
}

void DevToolsConnection::send(const std::string& method, Json params, const std::string& session,
                              std::function<void(CommandResult)> done) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(pendingLock_);
    // Checked under the lock that failPending takes to set it, so a command is either in the table
    // when that is emptied or refused here; none is left waiting.
    if (gone_) {
      if (done) done(std::unexpected(std::string(kBrowserGone)));
      return;
    }
    id = nextId_++;
    // Entered before the text is queued, so that even the quickest answer finds its callback.
    // Without a callback there is no entry, and deliver drops the answer.
    if (done) pending_.emplace(id, std::move(done));
  }
  Json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  // Invalid UTF-8 in the parameters is replaced instead of making dump throw. Control characters
  // are escaped, so the zero byte added next can only mean the end.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.push_back('\0');
  {
    std::lock_guard lock(outgoingLock_);
    outgoing_.push_back(std::move(text));
  }
  outgoingReady_.notify_one();
}

void DevToolsConnection::writeLoop(std::stop_token stop) {
  for (;;) {
    std::deque<std::string> now;
    {
      std::unique_lock lock(outgoingLock_);
      outgoingReady_.wait(lock, stop, [this] { return !outgoing_.empty(); });
      // The wait ends with an empty queue only when a stop was requested.
      if (outgoing_.empty()) return;
      // Taking the whole queue lets senders go on adding while this batch is written, and keeps
      // the order.
      now.swap(outgoing_);
    }
    for (const std::string& text : now) {
      // A failed write shows as the pipe's end on the reader's side, which fails what waits.
      if (!writeAll(process_.commands(), writerWake_[0], text.data(), text.size())) return;
    }
  }
}

CommandResult DevToolsConnection::call(const std::string& method, Json params,
                                       const std::string& session,
                                       std::chrono::milliseconds timeout) {
  // Shared with the callback, because an answer may still come after the caller has given up and
  // must then find a promise to fill.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto answer = promise->get_future();
  send(method, std::move(params), session,
       [promise](CommandResult result) { promise->set_value(std::move(result)); });
  if (answer.wait_for(timeout) != std::future_status::ready) {
    return std::unexpected(method + " was not answered in time");
  }
  return answer.get();
}

void DevToolsConnection::failPending(const std::string& why) {
  std::map<std::uint64_t, std::function<void(CommandResult)>> waiting;
  {
    std::lock_guard lock(pendingLock_);
    gone_ = true;
    // Swapping the table out lets the callbacks run without the lock, and a later call finds
    // nothing to fail twice.
    waiting.swap(pending_);
  }
  for (auto& [id, done] : waiting) done(std::unexpected(why));
}

void DevToolsConnection::deliver(const Json& message) {
  const auto id = message.find("id");
  // A message without a number answers no command, so it is an event.
  if (id == message.end()) {
    if (handlers_.event && message.contains("method")) handlers_.event(message);
    return;
  }
  if (!id->is_number_unsigned()) return;
  std::function<void(CommandResult)> done;
  {
    std::lock_guard lock(pendingLock_);
    auto found = pending_.find(id->get<std::uint64_t>());
    if (found == pending_.end()) return;
    // Taken out under the lock but run after it is released, so the callback may send a further
    // command.
    done = std::move(found->second);
    pending_.erase(found);
  }
  if (const auto error = message.find("error"); error != message.end()) {
    const auto text = error->find("message");
    done(std::unexpected(text != error->end() && text->is_string() ? text->get<std::string>()
                                                                   : error->dump()));
  } else {
    const auto result = message.find("result");
    done(result != message.end() ? *result : Json::object());
  }
}

void DevToolsConnection::readLoop(std::stop_token stop) {
  DevToolsMessageReader reader;
  std::vector<char> buffer(std::size_t{1} << 16);
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{process_.output(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || stop.stop_requested()) break;
    if (fds[0].revents == 0) continue;
    const ssize_t got = read(process_.output(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the pipe and a negative value an error; both count as the browser's end.
    // Waiting commands are failed before the lost handler hears of it.
    if (got <= 0) {
      failPending(kBrowserGone);
      if (handlers_.lost) handlers_.lost();
      return;
    }
    // One read may hold several messages or stop inside one, which is why the message reader lives
    // outside the loop.
    for (auto& message :
         reader.feed(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)))) {
      if (const Json* json = std::get_if<Json>(&message)) {
        deliver(*json);
      } else if (handlers_.dropped) {
        handlers_.dropped(message);
      }
    }
  }
}

}  // namespace orvex::host::chromium
