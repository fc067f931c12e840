#pragma once

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex::testing {

// A small HTTP/1.1 server on 127.0.0.1 for pages that the web view loads in tests. Serves fixed
// pages by path and records every request line, so a page can report back through a fetch.
class LoopbackServer {
 public:
  struct Page {
    std::string contentType;
    std::string body;
    // Further header lines, each ended by "\r\n".
    std::string headers = {};
    // Announces twice the body's length, sends the body and then breaks the connection off, so
    // the client sees the response fail midway; while `*holdOpen` is true it waits first.
    bool breakOff = false;
    std::shared_ptr<std::atomic<bool>> holdOpen = {};
    // While `*holdBack` is true nothing is sent, so a load of the page stays under way.
    std::shared_ptr<std::atomic<bool>> holdBack = {};
    // The status line's code and text ("302 Found" with a Location header redirects).
    std::string status = "200 OK";
    // Sends the body `paceBytes` at a time, `pacePause` apart, so that it takes a while to
    // arrive; 0 sends it at once.
    std::size_t paceBytes = 0;
    std::chrono::milliseconds pacePause{0};
    // Without, no Content-Length: the body ends with the connection.
    bool announceLength = true;
  };

  // port 0 picks a free port. With a certificate, it speaks HTTPS with it.
  explicit LoopbackServer(std::uint16_t port = 0, GTlsCertificate* certificate = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void serve(const std::string& path, Page page);
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  // Request targets ("/path?query") in arrival order.
  std::vector<std::string> requests() const;

 private:
  void acceptLoop();
  void answer(int client);
  // Reads up to `size` bytes into `buffer`: how many, 0 at the end or on a failure.
  using Receive = std::function<std::size_t(char* buffer, std::size_t size)>;
  using Send = std::function<bool(const std::string& data)>;
  void answer(int client, const Receive& receive, const Send& send);
  void answerSecurely(int client);

  GTlsCertificate* certificate_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace orvex::testing
