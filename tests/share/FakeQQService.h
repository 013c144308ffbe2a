// A fake Tencent microblog open platform on 127.0.0.1. It takes the OAuth fields only in the
// query (GET) or the body (form or multipart) and refuses an Authorization header; every
// signature is recomputed over the pairs it arrived with, and every nonce must lie in the
// service's range. Sign-in, user check, status, picture (ten text fields, then "pic"), follow
// and two pages of followed accounts. Answers are the service's envelope:
// {"ret": code, "msg": text, "errcode": code, "data": ...}.
#pragma once

#include "share/FakeMicroblogService.h"

class FakeQQService : public FakeMicroblogService {
public:
    // Listens on 127.0.0.1:`port` (0: a free port) once made.
    explicit FakeQQService(int port = 0);
    ~FakeQQService() override = default;
};
