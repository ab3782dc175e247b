/*
 * Draws the interface's basic parts: the focus mark on eight controls, sheets of the named images
 * and colours, and the background view. focused() wraps a control in a window and asks for the
 * focus, which renderSample() completes by activating that window, so entries that use it also set
 * keyboardFocus. NameSheet lays out a grid and leaves the drawing of each entry to paintImages()
 * or paintColor().
 */
#include "tests/support/gallery/Gallery.h"
#include "ui/kit/BackgroundView.h"
#include "ui/kit/NamedColors.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/SelectableText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Side of a square grid cell, including the strip for the name.
constexpr int cell = 112;
constexpr int imageSide = 32;

// A sheet of named things: each cell shows one entry drawn by the paint function, with its name below.
class NameSheet final : public QWidget {
public:
    using PaintEntry = std::function<void(QPainter&, const QString& name, const QRect& area)>;

    // The paint function is called again for every name at each repaint, so it must not rely on
    // state from an earlier call.
    NameSheet(QStringList names, PaintEntry paint) : m_names(std::move(names)), m_paint(std::move(paint))
    {
        setAutoFillBackground(true);
    }

    // At most six columns, with the rows rounded up: 14 names give 6 columns and (14 + 5) / 6 = 3
    // rows, so 672 by 336. An empty list still gives one cell, which keeps the size from being
    // empty.
    QSize sizeHint() const override
    {
        const int columns = std::max<int>(1, std::min<int>(6, static_cast<int>(m_names.size())));
        const int rows = std::max<int>(1, static_cast<int>((m_names.size() + columns - 1) / columns));
        return {columns * cell, rows * cell};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Follows the real width, not the hint, so the grid reflows when resized. The lower bound
        // of 1 prevents a division by zero in a widget narrower than a cell.
        const int columns = std::max(1, width() / cell);
        for (int index = 0; index < m_names.size(); ++index) {
            // With six columns, index 8 falls in column 2 of row 1, at x 224 and y 112.
            const QRect box((index % columns) * cell, (index / columns) * cell, cell, cell);
            // The entry gets 96 by 72 of the cell; the bottom 32 stay free for the name.
            m_paint(painter, m_names[index], box.adjusted(8, 8, -8, -32));
            // Set anew for each name, since the paint function may leave another pen behind, as
            // well as another brush.
            painter.setPen(palette().color(QPalette::WindowText));
            // A strip 24 high at the foot of the cell. Names can be long words without spaces, so
            // they may break at any character.
            painter.drawText(box.adjusted(4, cell - 28, -4, -4), Qt::AlignCenter | Qt::TextWrapAnywhere,
                             m_names[index]);
        }
    }

private:
    QStringList m_names;
    PaintEntry m_paint;
};

// Draws the image twice, in the text colour on the left and tinted on the right, with a gap of 8
// around the centre of the area.
void paintImages(QPainter& painter, const QString& name, const QRect& area)
{
    // The pixmaps are requested at the ratio of the device being painted on, so they suit its
    // pixel density.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize side(imageSide, imageSide);
    const int top = area.center().y() - imageSide / 2;
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    painter.drawPixmap(area.center().x() - imageSide - 4, top, NamedImages::pixmap(name, side, ratio, text));
    painter.drawPixmap(area.center().x() + 4, top, NamedImages::pixmap(name, side, ratio, QColor(0x20, 0x4C, 0xFE)));
}

void paintColor(QPainter& painter, const QString& name, const QRect& area)
{
    // The outline in the text colour shows the edge of a swatch whose colour matches the
    // background.
    painter.setPen(QApplication::palette().color(QPalette::WindowText));
    painter.setBrush(NamedColors::color(name));
    painter.drawRoundedRect(area.adjusted(16, 4, -16, -4), 6, 6);
}

// The control, focused, on a window of its own with room around it for its mark.
std::unique_ptr<QWidget> focused(QWidget* control)
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(8, 8, 8, 8);
    // Makes the control a child of the window, which then owns it. This has to precede setFocus():
    // the window is not shown yet, so the request is remembered there and takes effect once the
    // window is active.
    layout->addWidget(control);
    control->setFocus(Qt::TabFocusReason);
    return window;
}

// Returns a control without a parent, as the builders below do; focused() finds it an owner.
QToolButton* helpButton()
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("?"));
    return button;
}

QToolButton* topBarButton()
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    // An icon of 20 in a button of 28 leaves 4 on each side.
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(20, 20));
    button->setIcon(NamedImages::icon(QStringLiteral("preferences"), button));
    return button;
}

QComboBox* comboBox()
{
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("Last state"), QStringLiteral("Off")});
    return box;
}

QTabBar* tabBar()
{
    auto* bar = new QTabBar;
    bar->addTab(QStringLiteral("General"));
    bar->addTab(QStringLiteral("Colors"));
    // Lets the bar accept the focus that Tab brings, which this sample depends on.
    bar->setFocusPolicy(Qt::TabFocus);
    return bar;
}

} // namespace

// An empty size means the size hint decides. The text field has a size of its own: 220 by 44 less
// margins of 8 leaves it 204 by 28.
QList<GallerySample> kitSamples()
{
    return {
        {QStringLiteral("focus mark, push button"),
         [] { return focused(new QPushButton(QStringLiteral("Check Now"))); }, QSize(), true},
        {QStringLiteral("focus mark, help button"), [] { return focused(helpButton()); }, QSize(), true},
        {QStringLiteral("focus mark, top bar button"), [] { return focused(topBarButton()); }, QSize(), true},
        {QStringLiteral("focus mark, check box"),
         [] { return focused(new QCheckBox(QStringLiteral("Hide this light"))); }, QSize(), true},
        {QStringLiteral("focus mark, text field"), [] { return focused(new QLineEdit(QStringLiteral("Key Light"))); },
         QSize(220, 44), true},
        {QStringLiteral("focus mark, pop-up"), [] { return focused(comboBox()); }, QSize(), true},
        {QStringLiteral("focus mark, tab strip"), [] { return focused(tabBar()); }, QSize(), true},
        {QStringLiteral("focus mark, selectable text"),
         [] { return focused(new SelectableText(QStringLiteral("127.0.0.2"))); }, QSize(), true},
        {QStringLiteral("named images, in the text colour and tinted"),
         [] { return std::make_unique<NameSheet>(NamedImages::names(), paintImages); }, QSize()},
        {QStringLiteral("named colours"), [] { return std::make_unique<NameSheet>(NamedColors::names(), paintColor); },
         QSize()},
        {QStringLiteral("background view, defaults"), [] { return std::make_unique<BackgroundView>(); },
         QSize(160, 48)},
        {QStringLiteral("background view, named colours, top line only"),
         [] {
             auto view = std::make_unique<BackgroundView>();
             view->setBackgroundColor(NamedColors::color(QStringLiteral("backgroundViewBackground")));
             for (const auto edge :
                  {BackgroundView::Edge::Bottom, BackgroundView::Edge::Right, BackgroundView::Edge::Left}) {
                 // Clears three edges, so that only the top one, set below, has a colour.
                 view->setLineColor(edge, std::nullopt);
             }
             view->setLineColor(BackgroundView::Edge::Top, NamedColors::color(QStringLiteral("backgroundViewBorder")));
             return view;
         },
         QSize(160, 48)},
    };
}
