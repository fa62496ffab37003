// WinINet's FTP calls, the few the updater makes, over libcurl: a session
// (InternetOpen), a logged-in connection (InternetConnect), a search for the
// first file matching a pattern (FtpFindFirstFile), a remote file read in
// small pieces (FtpOpenFile, InternetReadFile) and the server's last reply
// (InternetGetLastResponseInfo).
//
// Every operation runs on the caller's thread and returns when it is done;
// a read blocks only until the next piece of data arrives. Connection,
// reply and stall time-outs are bounded (ftp.cpp). Transfers are binary and
// active, as the update server expects. The password is used for the login
// only: it is never kept in a reply text or written anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct FtpServer {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
};

struct FtpFindData {
    std::string name; // as listed, without the folder
    uint64_t size = 0;
};

class FtpFile;

// The first name of an NLST listing (lines, "folder/name" or "name") that
// matches wildcard, or empty.
std::string ftpFirstListedMatch(const std::string& listing, const std::string& wildcard);

class FtpConnection {
  public:
    // Logs in. Null when the server cannot be reached or refuses the login;
    // reply then holds the server's last reply (or curl's reason).
    static std::unique_ptr<FtpConnection> connect(const std::string& agent, const FtpServer& server,
                                                  std::string* reply);
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // The first name of the pattern's folder listing (in the server's order)
    // that matches its last part ('?' one character, '*' any run, without
    // case), with its size. False when the folder cannot be listed, nothing
    // matches, or the size cannot be had.
    bool findFirstFile(const std::string& pattern, FtpFindData& found);
    // Starts reading a remote file. Null when the server refuses it (a
    // missing file among others); lastResponse() then says why.
    std::unique_ptr<FtpFile> openFile(const std::string& path);
    // The server's last reply line, e.g. "550 No such file or directory.".
    const std::string& lastResponse() const;

    struct State;

  private:
    explicit FtpConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class FtpFile {
  public:
    ~FtpFile();
    FtpFile(const FtpFile&) = delete;
    FtpFile& operator=(const FtpFile&) = delete;
    // Up to max bytes into buffer; *got 0 at the end of a whole transfer.
    // False when the transfer failed: the connection dropped, a time-out, or
    // a final reply other than 226 (transfer complete).
    bool read(uint8_t* buffer, size_t max, size_t* got);

    struct Transfer;

  private:
    friend class FtpConnection;
    explicit FtpFile(std::unique_ptr<Transfer> transfer);
    std::unique_ptr<Transfer> transfer_;
};
