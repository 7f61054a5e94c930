#pragma once

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// A new folder holding a self-signed certificate for 127.0.0.1 (cert.pem) and its key (key.pem).
inline void makeSelfSignedCertificate(std::string* dir)
{
    char folder[] = "/tmp/teacher-tls-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    *dir = folder;
    ChildProcess make({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout", *dir + "/key.pem", "-out",
                       *dir + "/cert.pem"});
    auto made = make.waitForEnd();
    // Fails, printing openssl's output, unless it exited normally with status 0; `dir` is already
    // set by then.
    ASSERT_TRUE(made && WIFEXITED(*made) && WEXITSTATUS(*made) == 0) << make.output();
}
