// The root screen until the home screen takes its place: the theme's wooden background with the
// application's name.
#pragma once

#include "platform/ViewController.h"

class PlaceholderRootController : public platform::ViewController {
    Q_OBJECT
public:
    explicit PlaceholderRootController(QObject* parent = nullptr);

protected:
    void loadView() override;
};
