/*
 * Builds the root view: a screen-sized image view showing the theme's background, filled by aspect
 * and clipped, with the application's title drawn in a fixed frame on top of it.
 */
#include "shell/PlaceholderRootController.h"

#include "platform/Bundle.h"
#include "platform/Font.h"
#include "platform/ImageLoader.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Window.h"

using namespace platform;

namespace {
// The height leaves out the status bar, so the background covers only the area below it.
const QRectF kScreen(0, 0, Window::kScreenWidth, Window::kScreenHeight - Window::kStatusBarHeight);
const QRectF kTitleFrame(20, 180, 280, 50);
}  // namespace

PlaceholderRootController::PlaceholderRootController(QObject* parent) : ViewController(parent) {}

void PlaceholderRootController::loadView() {
    auto* background = new ImageView(kScreen, this);
    background->setContentMode(ContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    background->setImage(loadImage(Bundle::main().pathForResource(
        QStringLiteral("ma_all_bk"), QStringLiteral("jpg"), QStringLiteral("styles/Wood"))));
    // Flexible width and height let the background follow the window's size.
    background->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    background->setUserInteractionEnabled(true);

    auto* title = new Label(kTitleFrame);
    title->setText(QStringLiteral("Pelmora"));
    title->setFont(Font::fontWithNameSize(QStringLiteral("Georgia-Bold"), 40));
    title->setTextColor(QColor(255, 244, 222));
    title->setShadowColor(QColor(60, 30, 10, 200));
    title->setShadowOffset(QPointF(0, 2));
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Qt::transparent);
    // With all four margins flexible, the label keeps its size and its relative place when the
    // background resizes.
    title->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin |
                               View::FlexibleTopMargin | View::FlexibleBottomMargin);
    background->addSubview(title);
    // The background becomes the controller's view, carrying the title as its subview.
    setView(background);
}
