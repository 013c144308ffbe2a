// AlbumInfoEditController: an empty screen of the album area that no screen opens; kept so that
// the class exists under its name.
#pragma once

#include "platform/ui/ViewController.h"

class AlbumInfoEditController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AlbumInfoEditController(QObject* parent = nullptr) : ViewController(parent) {}
};
