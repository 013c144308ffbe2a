// A fake Sina microblog on 127.0.0.1: OAuth sign-in whose authorise step takes the user name and
// password in its signed query (one known user), user check, status, picture upload (with an
// optional position), follow and friends. Every header signature is recomputed; the upload's
// signature must cover its "status" and "source" parts. Errors come in the service's shape:
// {"request": path, "error_code": code, "error": text}.
#pragma once

#include "share/FakeMicroblogService.h"

class FakeSinaService : public FakeMicroblogService {
public:
    // The one user: a password with every sign that a query could mistake.
    static constexpr const char* kUser = "ann@example.org";
    static constexpr const char* kPassword = "p&ss=w+rd #1%";
    static constexpr const char* kVerifier = "v-4711";

    // Listens on 127.0.0.1:`port` (0: a free port) once made.
    explicit FakeSinaService(int port = 0);
    ~FakeSinaService() override = default;
};
