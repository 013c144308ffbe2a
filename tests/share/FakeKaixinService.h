// A fake Kaixin on 127.0.0.1: OAuth sign-in with GET token steps (the scope in the request
// token's query, the callback and the verifier as OAuth parameters), user check, three pages of
// friends, and records: one multipart body whose text fields and seven OAuth fields must match
// the signed Authorization header, with a PNG "pic" part for pictures. Errors come in the
// service's shape: {"error_code": code, "error": text}.
#pragma once

#include "share/FakeMicroblogService.h"

class FakeKaixinService : public FakeMicroblogService {
public:
    // Listens on 127.0.0.1:`port` (0: a free port) once made.
    explicit FakeKaixinService(int port = 0);
    ~FakeKaixinService() override = default;
};
