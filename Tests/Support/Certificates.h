#pragma once

#include "Support/Processes.h"

#include <openssl/pem.h>

#include <memory>

namespace Zorv::Testing {

struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

/// A new certificate authority, kept in the working directory as <name>.pem, <name>.der and <name>.key.
class CertificateAuthority {
public:
    explicit CertificateAuthority(const std::string& name = "authority") : mName(name) {
        RunCommand(NewCertificateCommand(name));
        RunCommand("openssl x509 -in " + name + ".pem -outform DER -out " + name + ".der");
        mRoot = Load(name + ".pem");
    }

    X509* Root() const { return mRoot.get(); }

    /// Makes a server's certificate for a name such as "IP:127.0.0.1" or "DNS:example.invalid". Returns the
    /// stem of its .pem and .key files.
    std::string Issue(const std::string& alternativeName = "IP:127.0.0.1") {
        const std::string stem = mName + "-server" + std::to_string(++mIssued);
        RunCommand(NewCertificateCommand(stem) + " -CA " + mName + ".pem -CAkey " + mName + ".key" +
                   " -addext basicConstraints=CA:FALSE -addext subjectAltName=" + alternativeName);
        return stem;
    }

    static CertificatePtr Load(const std::string& path) {
        const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(path.c_str(), "r"), BIO_free);
        return CertificatePtr(PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr));
    }

private:
    static std::string NewCertificateCommand(const std::string& stem) {
        return "2>&1 openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -days 2 -subj "
               "/CN=" +
               stem + " -keyout " + stem + ".key -out " + stem + ".pem";
    }

    std::string mName;
    CertificatePtr mRoot;
    int mIssued = 0;
};

} // namespace Zorv::Testing
