// A fake NetEase microblog on 127.0.0.1: OAuth sign-in (authorisation page included), user
// check, status, picture upload and follow, every request's header signature recomputed; the
// status form and the upload's one "pic" part are read strictly. Errors come in the service's
// shape: {"request": path, "error_code": code, "message": text}.
#pragma once

#include "share/FakeMicroblogService.h"

class FakeNetEaseService : public FakeMicroblogService {
public:
    static constexpr const char* kPictureAddress = "http://img.fake163.example/u/ab12.jpg";

    // Listens on 127.0.0.1:`port` (0: a free port) once made.
    explicit FakeNetEaseService(int port = 0);
    ~FakeNetEaseService() override = default;
    // Statuses posted, in order.
    std::vector<std::string> statuses() const;
};
