// The floor of a page made by this design: a program that starts, asks another process
// three times over a datagram socket (the context, a buffer, the notes) and replaces a page
// of the size of a month of 100 notes by writing a file beside it and renaming it over,
// and does nothing else: no profiles, no log, no database, no page to lay out. Whatever
// qwebgen takes above this is its own work; a peer that takes less than this does less.
//
//   bench_floor_client PEER_SOCKET PAGE
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
    std::fprintf(stderr, "usage: bench_floor_client PEER_SOCKET PAGE\n");
    return 2;
  }
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un self{};
  self.sun_family = AF_UNIX;
  std::snprintf(self.sun_path, sizeof self.sun_path, "%s.%d", argv[1], static_cast<int>(getpid()));
  sockaddr_un peer{};
  peer.sun_family = AF_UNIX;
  std::strcpy(peer.sun_path, argv[1]);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    std::perror("bench_floor_client");
    return 1;
  }
  std::vector<char> answer(65536);
  ssize_t delivered = 0;
  for (char request : {'C', 'B', 'S'}) {
    if (send(fd, &request, 1, 0) != 1 || (delivered = recv(fd, answer.data(), answer.size(), 0)) < 0) {
      std::perror("bench_floor_client");
      unlink(self.sun_path);
      return 1;
    }
  }
  unlink(self.sun_path);
  close(fd);

  const std::string page = argv[2];
  const std::size_t slash = page.rfind('/');
  std::string temporary = page.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".floor.XXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  const std::size_t size = 13771;  // the month page of 100 notes
  std::string text(size, 'x');
  if (out < 0 || write(out, text.data(), size) != static_cast<ssize_t>(size) || close(out) != 0 ||
      rename(temporary.c_str(), page.c_str()) != 0) {
    std::perror("bench_floor_client");
    return 1;
  }
  std::printf("%s\n", page.c_str());
  return delivered > 0 ? 0 : 1;
}
