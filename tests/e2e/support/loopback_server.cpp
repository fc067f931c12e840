#include "tests/e2e/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace orvex::testing {

LoopbackServer::LoopbackServer(std::uint16_t port, GTlsCertificate* certificate)
    : certificate_(certificate != nullptr ? G_TLS_CERTIFICATE(g_object_ref(certificate))
                                          : nullptr) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("cannot make a socket");
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on the loopback port");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
  if (certificate_ != nullptr) g_object_unref(certificate_);
}

void LoopbackServer::serve(const std::string& path, Page page) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(page);
}

std::string LoopbackServer::url(const std::string& path) const {
  return (certificate_ != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") +
         std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (certificate_ != nullptr) {
      answerSecurely(client);
    } else {
      answer(client);
    }
    ::close(client);
  }
}

void LoopbackServer::answer(int client) {
  answer(
      client,
      [client](char* buffer, std::size_t size) -> std::size_t {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 2000) <= 0) return 0;
        const ssize_t n = ::recv(client, buffer, size, 0);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
      },
      [client](const std::string& response) {
        for (std::size_t sent = 0; sent < response.size();) {
          ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) return false;
          sent += static_cast<std::size_t>(n);
        }
        return true;
      });
}

// A client that refuses the certificate ends the handshake: nothing is served then.
void LoopbackServer::answerSecurely(int client) {
  GError* error = nullptr;
  GSocket* socket = g_socket_new_from_fd(::dup(client), &error);
  if (socket == nullptr) {
    g_error_free(error);
    return;
  }
  g_socket_set_timeout(socket, 2);
  GSocketConnection* plain = g_socket_connection_factory_create_connection(socket);
  GIOStream* secure = g_tls_server_connection_new(G_IO_STREAM(plain), certificate_, &error);
  if (secure != nullptr && g_tls_connection_handshake(G_TLS_CONNECTION(secure), nullptr, &error)) {
    GInputStream* in = g_io_stream_get_input_stream(secure);
    GOutputStream* out = g_io_stream_get_output_stream(secure);
    answer(
        client,
        [in](char* buffer, std::size_t size) -> std::size_t {
          const gssize n = g_input_stream_read(in, buffer, size, nullptr, nullptr);
          return n > 0 ? static_cast<std::size_t>(n) : 0;
        },
        [out](const std::string& response) {
          return g_output_stream_write_all(out, response.data(), response.size(), nullptr, nullptr,
                                           nullptr) != FALSE;
        });
    g_io_stream_close(secure, nullptr, nullptr);
  }
  if (error != nullptr) g_error_free(error);
  if (secure != nullptr) g_object_unref(secure);
  g_object_unref(plain);
  g_object_unref(socket);
}

void LoopbackServer::answer(int client, const Receive& receive, const Send& send) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const std::size_t n = receive(buffer, sizeof buffer);
    if (n == 0) return;
    request.append(buffer, n);
  }
  auto firstSpace = request.find(' ');
  auto secondSpace = request.find(' ', firstSpace + 1);
  std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  std::string path = target.substr(0, target.find('?'));

  std::string status = "404 Not Found";
  Page page{"text/plain", "not found"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
    if (auto it = pages_.find(path); it != pages_.end()) {
      page = it->second;
      status = page.status;
    }
  }
  while (page.holdBack && *page.holdBack && !stopping_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::size_t announced = page.breakOff ? page.body.size() * 2 : page.body.size();
  std::string response =
      "HTTP/1.1 " + status + "\r\nContent-Type: " + page.contentType + "\r\n" +
      (page.announceLength ? "Content-Length: " + std::to_string(announced) + "\r\n"
                           : std::string()) +
      page.headers + "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (page.paceBytes == 0) {
    if (!send(response + page.body)) return;
  } else {
    if (!send(response)) return;
    for (std::size_t sent = 0; sent < page.body.size() && !stopping_; sent += page.paceBytes) {
      if (sent > 0) std::this_thread::sleep_for(page.pacePause);
      if (!send(page.body.substr(sent, page.paceBytes))) return;
    }
  }
  while (page.holdOpen && *page.holdOpen && !stopping_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (page.breakOff) {
    // A reset rather than an orderly end, which a client could take for the end of the body.
    linger reset{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
}

}  // namespace orvex::testing
