#pragma once

#include "Support/Files.h"
#include "Support/Processes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Zorv::Testing {

/// A web server on the loopback address, in a process of its own, that keeps every request. Requests of this
/// process reach it whatever proxy the environment names.
class WebServer {
public:
    /// `answers` tells how to meet the first requests, as WebServer.py describes. With the stem of a
    /// certificate from CertificateAuthority::Issue, the server speaks HTTPS.
    explicit WebServer(const std::string& answers = "", const std::string& certificate = "") {
        setenv("no_proxy", "*", 1);
        if (!mkdtemp(mFolder.data()))
            throw std::runtime_error("No folder for the web server");

        const std::string command = "exec python3 -I " + ShellWord(BuiltFile("bin/WebServer.py")) + " " +
                                    mFolder + " " + ShellWord(certificate) + " " + answers;
        mInput = popen(command.c_str(), "we");
        if (!Eventually([&] { return std::filesystem::exists(mFolder + "/port"); }))
            throw std::runtime_error("The web server did not start");
        mUrl = (certificate.empty() ? "http" : "https") + ("://127.0.0.1:" + ReadFile(mFolder + "/port"));
    }

    ~WebServer() { pclose(mInput); }
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    std::string Url() const { return mUrl + "/messages"; }

    /// Of each request so far, in order: its first line and headers, and what was read of its body.
    std::vector<std::string> Heads() const { return ReadAll(".head"); }
    std::vector<std::string> Bodies() const { return ReadAll(".body"); }

private:
    std::vector<std::string> ReadAll(const std::string& extension) const {
        std::vector<std::string> texts;
        while (true) {
            const std::string path = mFolder + "/" + std::to_string(texts.size()) + extension;
            if (!std::filesystem::exists(path))
                return texts;
            texts.push_back(ReadFile(path));
        }
    }

    std::string mFolder = "server-XXXXXX";
    std::string mUrl;
    FILE* mInput = nullptr; ///< The server ends when this closes.
};

} // namespace Zorv::Testing
