// PJPubSettingVersionsController: the collage maker's about page, the version screen of the
// settings under the collage screens' own top bar (title and Back) over the themed background.
// It is presented modally and closes itself with Back. Main thread only.
#pragma once

#include "shell/settings/PubSettingVersionsController.h"

namespace platform {
class ImageView;
}

class PJPubSettingVersionsController : public PubSettingVersionsController {
    Q_OBJECT
public:
    explicit PJPubSettingVersionsController(QObject* parent = nullptr);

    platform::ImageView* bgView() const { return m_bgView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* backButton() const { return m_backButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::ImageView* m_bgView = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::Button* m_backButton = nullptr;
};
