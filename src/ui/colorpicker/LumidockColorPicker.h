#pragma once

#include "platform/WeakDelegate.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class ColorPickerButton;
class LumidockColorPickerDelegate;
class LumidockColorWell;
class UserDefaults;

// The interface's colour control: a field that is either a hue-and-saturation plane (RGB mode) or a strip of white
// temperatures (temperature mode), a swatch of the current colour and two mode buttons. It never writes to a light:
// it reports picked colours to its delegate, asks the delegate what the light would really show, and shows the
// colour its owner gives it (setColor; the swatch's colour is the owner's to set). The mode is remembered per light
// (and per place) in the user defaults.
//
// While the delegate handles a picked colour, setColor calls (the model's echo) are ignored, so the marker stays
// where the user put it. The keyboard moves the marker by a point (ten with Shift) and picks, as a drag would.
class LumidockColorPicker final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockColorPicker)

public:
    enum class PickerType { unknown = 0, rgb = 1, temperature = 2 };

    LumidockColorPicker(UserDefaults& defaults, QWidget* parent = nullptr);

    LumidockColorWell* colorWell() const { return m_colorWell; }
    ColorPickerButton* rgbButton() const { return m_rgbButton; }
    ColorPickerButton* temperatureButton() const { return m_temperatureButton; }

    // Held weakly when the delegate is a QObject; otherwise it must outlive the picker or be cleared.
    void setDelegate(LumidockColorPickerDelegate* delegate);
    LumidockColorPickerDelegate* delegate() const { return m_delegate.get(); }

    const std::optional<QString>& defaultsKeySuffix() const { return m_defaultsKeySuffix; }
    // Set it before the device identifier: it only changes the key the mode is kept under.
    void setDefaultsKeySuffix(const std::optional<QString>& suffix) { m_defaultsKeySuffix = suffix; }
    const std::optional<QString>& deviceIdentifier() const { return m_deviceIdentifier; }
    // The light's serial number; a picker whose mode is still unknown takes the light's stored mode.
    void setDeviceIdentifier(const std::optional<QString>& identifier);

    // The swatch's colour.
    QColor color() const;
    // Shows the colour (after the delegate's normalisation): moves the marker, switching the mode first where
    // allowed (temperature mode leaves for a colour that is not a white; RGB mode goes to temperature mode for a
    // white when preferTemperature is set).
    void setColor(const QColor& color, bool allowTypeChange, bool preferTemperature);
    // Shows that there is no colour to show (a light that plays a scene has none of its own): an empty swatch and no
    // marker, as a new picker shows until it is given a colour.
    void clearColor();
    // From a change of the light's values: shows the colour when its hue or saturation changed.
    void setColorFromDeviceConfigurationChanged(const QColor& color, bool hueChanged, bool saturationChanged);
    // The swatch's action: shows its colour without a mode change.
    void colorWellAction();
    // The mode buttons' action: the mode of the sender's tag.
    void typeButtonAction(QObject* sender);

    PickerType type() const { return m_type; }
    // The stored mode of the picker's light: unknown without a light, temperature for a stored 2, else RGB.
    PickerType storedPickerType() const;
    // The field inside the view, and the marker's centre in field coordinates (y up; a negative y is the
    // temperature marker's).
    QRectF pickerRect() const { return m_pickerRect; }
    QPointF colorPoint() const { return m_colorPoint; }
    // Whether the marker shows at colorPoint(): not before the picker shows a colour, nor after clearColor().
    bool showsMarker() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setType(PickerType type);
    // Tells assistive tools the picker's value (its colour and mode) changed.
    void announceValue();
    void setStoredPickerType(PickerType type);
    QString storedPickerTypeKey() const;
    void updateTypeButtons();
    void updateButtonIcons();
    void layoutControls();
    void drawPicker(QPainter& painter, const QRectF& rect) const;
    void drawColorPoint(QPainter& painter) const;
    // The colour under a point of the field (field coordinates), reported to the delegate.
    void selectColor(QPointF point);
    void updateColorPoint(const QColor& color);
    void placeMarker(const QColor& color);
    QColor normalized(const QColor& color) const;
    // Widget coordinates to field coordinates (y up) and back.
    QPointF toField(QPointF widgetPoint) const;
    QPointF toWidget(QPointF fieldPoint) const;
    bool isRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    LumidockColorWell* m_colorWell;
    ColorPickerButton* m_rgbButton;
    ColorPickerButton* m_temperatureButton;
    WeakDelegate<LumidockColorPickerDelegate> m_delegate;
    std::optional<QString> m_defaultsKeySuffix;
    std::optional<QString> m_deviceIdentifier;
    PickerType m_type = PickerType::unknown;
    QPointF m_colorPoint;
    bool m_markerPlaced = false;
    QRectF m_pickerRect;
    bool m_mouseDownInPickerRect = false;
    bool m_ignoreColorChanges = false;
    UserDefaults& m_defaults;
};
