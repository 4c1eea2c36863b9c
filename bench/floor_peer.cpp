// The other half of the floor measurement (see floor_client.cpp): a process that answers
// each datagram on its socket at once with as many bytes as the service sends for the
// request of that letter, and does nothing else. Runs until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
    std::fprintf(stderr, "usage: bench_floor_peer SOCKET\n");
    return 2;
  }
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un self{};
  self.sun_family = AF_UNIX;
  std::strcpy(self.sun_path, argv[1]);
  unlink(self.sun_path);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
    std::perror("bench_floor_peer");
    return 1;
  }
  std::vector<char> buffer(65536, 'r');
  for (;;) {
    sockaddr_un from{};
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 1) continue;
    // The answers of a month of 100 notes: the context, a buffer, the delivery.
    const std::size_t answer = buffer[0] == 'C' ? 520 : buffer[0] == 'B' ? 1000 : 48040;
    std::memset(buffer.data(), 'r', answer);
    sendto(fd, buffer.data(), answer, 0, reinterpret_cast<sockaddr*>(&from), length);
  }
}
