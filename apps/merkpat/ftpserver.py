#!/usr/bin/python3
"""A real FTP server on 127.0.0.1 for the updater's tests (pyftpdlib).

ftpserver.py ROOT USER PASSWORD [--cut-after N] [--refuse-exe]
Serves ROOT read-only to one user on a free port and prints the port on its
first line. --cut-after N aborts every .EXE transfer after N bytes (the
client sees a 426 reply); --refuse-exe answers every .EXE download with 550
while the listing still shows the file.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FileProducer, FTPHandler
from pyftpdlib.servers import FTPServer


class CutFile:
    """A file that fails after a number of bytes."""

    def __init__(self, inner, limit):
        self.inner, self.left = inner, limit
        self.name, self.closed = inner.name, False

    def read(self, size=-1):
        if self.left <= 0:
            raise OSError("transfer cut by the test server")
        data = self.inner.read(min(size if size > 0 else self.left, self.left))
        self.left -= len(data)
        return data

    def close(self):
        self.closed = True
        self.inner.close()

    def seek(self, *args):
        return self.inner.seek(*args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--cut-after", type=int)
    parser.add_argument("--refuse-exe", action="store_true")
    args = parser.parse_args()

    class Handler(FTPHandler):
        def ftp_RETR(self, file):
            if file.upper().endswith(".EXE") and args.refuse_exe:
                self.respond("550 No such file or directory.")
                return
            if file.upper().endswith(".EXE") and args.cut_after is not None:
                fd = self.run_as_current_user(self.fs.open, file, "rb")
                producer = FileProducer(CutFile(fd, args.cut_after), self._current_type)
                self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
                return
            return FTPHandler.ftp_RETR(self, file)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
