/*
 * Builds and runs the Crop & Rotate page. Quarter turns, flips and Upright each apply one tool
 * through the host. The straighten slider drives a StraightenPreview over the edited preview box,
 * and the Crop button opens a CropOverlay whose frame becomes one crop edit. A straighten is
 * applied when the mouse releases the handle, when a keyboard change has rested for
 * STRAIGHTEN_REST_MS, or when the preview asks for it. following_setting_ silences the slider's
 * handler while code moves the slider, and drag_cancelled_ carries an Esc through the rest of a
 * drag; both modes are held by QPointer, so a mode that ends itself leaves its pointer null.
 */
#include "ui/tabs/crop_rotate_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "tools/crop_rotate.h"
#include "tools/parameter_values.h"
#include "tools/resize.h"
#include "ui/shell/assets.h"
#include "ui/shell/preview_view.h"
#include "ui/shell/previews.h"
#include "ui/tabs/crop_overlay.h"
#include "ui/tabs/parameter_slider.h"
#include "ui/tabs/straighten_preview.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

const char* const TITLE = "Crop & Rotate";
const char* const HEADING = "Crop and Rotate";
// chosen_ratio compares the combo's current text against these two, so the items must keep exactly
// these spellings.
const char* const FREE_RATIO = "Free";
const char* const ORIGINAL_RATIO = "Original";
// These are handed back to parse_aspect_ratio by chosen_ratio when picked.
const char* const FIXED_RATIOS[] = {"1:1", "4:5", "3:2", "2:3", "16:9", "9:16"};
// A keyboard change is applied once the keys rest, not at every step.
constexpr int STRAIGHTEN_REST_MS = 700;
const char* const CROP_HINT =
    "Drag a corner or edge to resize, the inside to move · Enter applies, Esc cancels";

// Free and Original come first, then the fixed ratios, then the preset names, which chosen_ratio
// resolves through preset_size before trying them as ratio text.
QStringList ratio_items() {
    QStringList items{QString::fromLatin1(FREE_RATIO), QString::fromLatin1(ORIGINAL_RATIO)};
    for (const char* ratio : FIXED_RATIOS) {
        items << QString::fromLatin1(ratio);
    }
    return items + preset_names();
}

// The straighten tool's first parameter sets the slider's range and is what degrees_of uses to
// turn a slider position into degrees.
const ParameterDeclaration& straighten_angle() {
    return crop_rotate::STRAIGHTEN.parameters[0];
}

double degrees_of(int position) {
    return slider_value(straighten_angle(), position);
}

}  // namespace

CropRotateTab::CropRotateTab(TabHost& host) : ToolTab(host) {}

// Both members are QPointers, so a mode that already ended itself is null here and its delete does
// nothing.
CropRotateTab::~CropRotateTab() {
    delete crop_overlay_;
    delete straighten_preview_;
}

void CropRotateTab::build_crop_rotate_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QString::fromLatin1(HEADING), 8);

    auto* turns = new QHBoxLayout;
    rotate_left_button =
        host_.make_tool_button(crop_rotate::ROTATE_LEFT, [this] { rotate_left(); });
    rotate_right_button =
        host_.make_tool_button(crop_rotate::ROTATE_RIGHT, [this] { rotate_right(); });
    flip_horizontal_button =
        host_.make_tool_button(crop_rotate::FLIP_HORIZONTAL, [this] { flip_horizontal(); });
    flip_vertical_button =
        host_.make_tool_button(crop_rotate::FLIP_VERTICAL, [this] { flip_vertical(); });
    upright_button = host_.make_tool_button(crop_rotate::UPRIGHT, [this] { upright(); });
    orientation_label = new QLabel;
    orientation_label->setWordWrap(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{rotate_left_button, rotate_right_button,
                                                           flip_horizontal_button,
                                                           flip_vertical_button, upright_button}) {
        turns->addWidget(widget);
    }
    turns->addWidget(orientation_label, 1);
    layout->addLayout(turns);

    auto* straighten = new QHBoxLayout;
    straighten_slider = make_parameter_slider(straighten_angle());
    straighten_slider->setAccessibleName(crop_rotate::STRAIGHTEN.text());
    straighten_value_label = new SliderValueLabel(straighten_angle(), QStringLiteral("°"));
    // The timer is single-shot, and start() on a running timer restarts it. A run of key presses
    // therefore applies once, STRAIGHTEN_REST_MS after the last one.
    straighten_rest_ = new QTimer(page);
    straighten_rest_->setSingleShot(true);
    straighten_rest_->setInterval(STRAIGHTEN_REST_MS);
    QObject::connect(straighten_rest_, &QTimer::timeout, page, [this] { apply_straighten(); });
    // Pressing the handle shows the preview at once, before any move, and stops a pending keyboard
    // apply so it cannot land in the middle of the drag.
    QObject::connect(straighten_slider, &QSlider::sliderPressed, page, [this] {
        drag_cancelled_ = false;
        straighten_rest_->stop();
        on_straighten_change(straighten_slider->value());
    });
    QObject::connect(straighten_slider, &QSlider::valueChanged, straighten_value_label,
                     &SliderValueLabel::show_position);
    QObject::connect(straighten_slider, &QSlider::valueChanged, page,
                     [this](int position) { on_straighten_change(position); });
    // A drag that Esc ended applies nothing on release. The flag is cleared here so the next drag
    // starts fresh.
    QObject::connect(straighten_slider, &QSlider::sliderReleased, page, [this] {
        if (std::exchange(drag_cancelled_, false)) {
            return;
        }
        apply_straighten();
    });

    crop_button = host_.make_button(QStringLiteral("Crop…"), nullptr, [this] { start_crop(); });
    ratio_combo = new QComboBox;
    ratio_combo->addItems(ratio_items());
    ratio_combo->setAccessibleName(QStringLiteral("Crop ratio"));
    // Only an open crop mode takes the new ratio; outside it, the choice is read when Crop is next
    // pressed.
    QObject::connect(ratio_combo, &QComboBox::currentIndexChanged, page, [this] {
        if (CropOverlay* mode = crop_overlay()) {
            mode->set_ratio(chosen_ratio());
        }
    });
    apply_crop_button = host_.make_tool_button(crop_rotate::APPLY_CROP, [this] { apply_crop(); });
    cancel_crop_button =
        host_.make_button(QStringLiteral("Cancel"), nullptr, [this] { cancel_crop(); });
    // Label, slider, value: the filter tab's slider rows have the same shape.
    straighten->addWidget(new QLabel(crop_rotate::STRAIGHTEN.text()));
    straighten->addWidget(straighten_slider, 1);
    straighten->addWidget(straighten_value_label);
    layout->addLayout(straighten);

    auto* crop = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{crop_button, ratio_combo,
                                                           apply_crop_button, cancel_crop_button}) {
        crop->addWidget(widget);
    }
    crop->addStretch();
    layout->addLayout(crop);
    // Outside the crop mode only the Crop button shows; the ratio box stays visible either way.
    show_crop_controls(false);
    layout->addStretch();
    host_.add_tab(page, ICON_CROP_ROTATE, QString::fromLatin1(TITLE));

    EditSession& session = host_.edit_session();
    QObject::connect(&session, &EditSession::buttonStatesChanged, page,
                     [this] { refresh_upright(); });
    // The slider shows the angle of the picture shown (0 once another edit fixed it); a mode on
    // the picture is ended by the window on any change of it.
    QObject::connect(&session, &EditSession::editedChanged, page,
                     [this] { show_straighten_setting(); });
    // This sets the Upright button and label once now, before any session signal has fired.
    refresh_upright();
}

void CropRotateTab::turn(const ToolDeclaration& tool) {
    if (host_.ensure_image_loaded()) {
        host_.apply_tool(tool);
    }
}

void CropRotateTab::rotate_left() {
    turn(crop_rotate::ROTATE_LEFT);
}

void CropRotateTab::rotate_right() {
    turn(crop_rotate::ROTATE_RIGHT);
}

void CropRotateTab::flip_horizontal() {
    turn(crop_rotate::FLIP_HORIZONTAL);
}

void CropRotateTab::flip_vertical() {
    turn(crop_rotate::FLIP_VERTICAL);
}

void CropRotateTab::upright() {
    // This is the same condition that enables the button, checked again here because the method is
    // public and can be called directly.
    if (host_.ensure_image_loaded() && host_.document().can_apply_stored_orientation()) {
        host_.apply_tool(crop_rotate::UPRIGHT);
    }
}

void CropRotateTab::refresh_upright() {
    const ImageDocument& document = host_.document();
    const bool can_apply = document.is_loaded() && document.can_apply_stored_orientation();
    upright_button->setEnabled(can_apply);
    // The label names the pending orientation only when Upright can apply it; otherwise it is
    // blank.
    orientation_label->setText(can_apply ? crop_rotate::orientation_description(
                                               document.edited_picture().orientation_to_apply())
                                         : QString());
}

void CropRotateTab::show_straighten_setting() {
    // Stopping the timer and ending the preview first keeps a pending or shown turn from outliving
    // a change of the document's angle.
    straighten_rest_->stop();
    end_straighten_preview();
    // The guard makes on_straighten_change return at once, while the value label still follows the
    // slider through its own connection.
    following_setting_ = true;
    straighten_slider->setValue(
        slider_position(straighten_angle(), host_.document().straighten().degrees));
    following_setting_ = false;
}

void CropRotateTab::on_straighten_change(int position) {
    if (following_setting_) {
        return;
    }
    if (drag_cancelled_) {
        show_straighten_setting();  // the handle stays put until the mouse is released
        return;
    }
    // With no picture, any move away from 0 snaps the slider back under the guard.
    // ensure_image_loaded then reports why nothing turns.
    if (position != 0 && !host_.document().is_loaded()) {
        following_setting_ = true;
        straighten_slider->setValue(0);
        following_setting_ = false;
        host_.ensure_image_loaded();  // says why nothing turns
        return;
    }
    PreviewBox* box = host_.edited_preview();
    // The preview is made once, over a box that already shows a picture, and reused for every
    // later change until it ends. Its apply and cancel requests come back to this tab.
    if (!straighten_preview_ && box && !box->pixmap().isNull()) {
        straighten_preview_ = new StraightenPreview(box, picture_to_turn(*box));
        QObject::connect(straighten_preview_, &PreviewMode::applyRequested, straighten_preview_,
                         [this] { apply_straighten(); });
        QObject::connect(straighten_preview_, &PreviewMode::cancelled, straighten_preview_,
                         [this] { cancel_straighten(); });
    }
    if (straighten_preview_) {
        straighten_preview_->set_degrees(degrees_of(position));
    }
    // While the handle is held, the release does the applying; a keyboard or wheel change restarts
    // the rest timer instead.
    if (!straighten_slider->isSliderDown()) {
        straighten_rest_->start();
    }
}

// The preview turns what the full picture will be turned from: the picture before straightening,
// fitted to the box as the box shows the edited one.
QImage CropRotateTab::picture_to_turn(const PreviewBox& box) const {
    const ImageDocument& document = host_.document();
    // With no straighten active, the box already shows the unturned picture. Otherwise the picture
    // before straightening is rendered at the box's size and pixel ratio, so the preview turns
    // from it and not from a view that is already turned.
    if (!document.straighten().active()) {
        return box.pixmap().toImage();
    }
    return image_to_qpixmap(document.picture_before_straightening(), box.size(),
                            box.devicePixelRatioF())
        .toImage();
}

void CropRotateTab::end_straighten_preview() {
    delete straighten_preview_;
}

void CropRotateTab::cancel_straighten() {
    // The pointer is nulled before show_straighten_setting runs, so its end_straighten_preview
    // does not delete the ending mode a second time.
    straighten_preview_ = nullptr;  // it ends itself
    // Esc while the handle is held: the rest of that drag, and its release, turn nothing.
    drag_cancelled_ = straighten_slider->isSliderDown();
    show_straighten_setting();  // the slider back at the picture's angle, nothing turned
}

void CropRotateTab::apply_straighten() {
    straighten_rest_->stop();
    // The angle is read before the preview is deleted and before show_straighten_setting moves the
    // slider back to the document's angle.
    const double degrees = degrees_of(straighten_slider->value());
    end_straighten_preview();
    const ImageDocument& document = host_.document();
    // Only a real change becomes an edit. For example, a slider at 2.5° over a document at 0°
    // applies once, while releasing at the current angle applies nothing.
    if (degrees != document.straighten().degrees && host_.ensure_image_loaded()) {
        host_.apply_straighten(crop_rotate::STRAIGHTEN, degrees);
    }
    show_straighten_setting();  // a failed or refused edit leaves the angle as it was
}

std::optional<AspectRatio> CropRotateTab::chosen_ratio() const {
    const QString item = ratio_combo->currentText();
    if (item == QLatin1String(FREE_RATIO)) {
        return std::nullopt;
    }
    if (item == QLatin1String(ORIGINAL_RATIO)) {
        // Original is the edited picture's own proportion: a 4000×3000 picture gives {4000, 3000}.
        // An empty picture gives no ratio, which is the same as Free.
        const QSize size = host_.document().edited_image().size();
        return size.isEmpty()
                   ? std::nullopt
                   : std::optional<AspectRatio>({double(size.width()), double(size.height())});
    }
    // A preset name gives its pixel size as the ratio; any other text is handed to
    // parse_aspect_ratio.
    if (const std::optional<QSize> preset = preset_size(item)) {
        return AspectRatio{double(preset->width()), double(preset->height())};
    }
    return parse_aspect_ratio(item);
}

void CropRotateTab::start_crop() {
    // Nothing opens on a second Crop press while the mode is open, without a picture, or without
    // an edited preview box.
    if (cropping() || !host_.ensure_image_loaded() || !host_.edited_preview()) {
        return;
    }
    crop_overlay_ = new CropOverlay(host_.edited_preview(), host_.document().edited_image().size(),
                                    chosen_ratio(), QString::fromUtf8(CROP_HINT));
    // Both connections use the overlay as their context, so they go away with it. ended restores
    // the Crop button however the mode ends.
    QObject::connect(crop_overlay_, &PreviewMode::applyRequested, crop_overlay_,
                     [this] { crop_to_frame(); });
    QObject::connect(crop_overlay_, &PreviewMode::ended, crop_overlay_,
                     [this] { show_crop_controls(false); });
    show_crop_controls(true);
}

void CropRotateTab::apply_crop() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    if (CropOverlay* mode = crop_overlay()) {
        // The crop itself is made in crop_to_frame, the handler connected to the overlay's
        // applyRequested in start_crop.
        mode->request_apply();
    }
}

void CropRotateTab::crop_to_frame() {
    // The frame is read before finish() ends the mode. Its rectangle is passed on field by field:
    // QRect(100, 50, 800, 600) becomes PixelRectangle{100, 50, 800, 600}.
    const QRect chosen = crop_overlay_->frame().rect();
    crop_overlay_->finish();
    // The picture is checked again after the mode ends; without one, the frame is dropped.
    if (!host_.ensure_image_loaded()) {
        return;
    }
    host_.apply_tool(crop_rotate::APPLY_CROP, {PixelRectangle{chosen.left(), chosen.top(),
                                                              chosen.width(), chosen.height()}});
}

void CropRotateTab::cancel_crop() {
    if (CropOverlay* mode = crop_overlay()) {
        mode->cancel();
    }
}

void CropRotateTab::show_crop_controls(bool cropping) {
    // The Crop button and the Apply/Cancel pair swap places, so only one set is ever visible.
    crop_button->setVisible(!cropping);
    apply_crop_button->setVisible(cropping);
    cancel_crop_button->setVisible(cropping);
}

}  // namespace vexlora
