#pragma once
// The "Crop & Rotate" tab: quarter turns, flips, "Upright" (the stored orientation tag applied on
// request), the straighten slider with a live preview, and the crop mode over the edited preview.
// Each action is one edit operation through the tools' own computations.

#include <QPointer>
#include <QSize>
#include <optional>

#include "imaging/crop_geometry.h"
#include "tools/tool_declaration.h"
#include "ui/tabs/crop_overlay.h"
#include "ui/tabs/parameter_slider.h"
#include "ui/tabs/straighten_preview.h"
#include "ui/tabs/tool_tab.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace vexlora {

class PreviewBox;

class CropRotateTab : public ToolTab {
  public:
    explicit CropRotateTab(TabHost& host);
    ~CropRotateTab() override;

    void build() override { build_crop_rotate_tab(); }
    void build_crop_rotate_tab();

    void rotate_left();
    void rotate_right();
    void flip_horizontal();
    void flip_vertical();
    void upright();
    // The slider moved: the preview shows the turn; a keyboard change is applied once it rests.
    void on_straighten_change(int position);
    // The slider's angle applied to the full picture as it was before straightening (one edit);
    // the slider then shows the picture's angle.
    void apply_straighten();
    void start_crop();
    void apply_crop();
    void cancel_crop();

    // The ratio box's current choice: nothing for "Free".
    std::optional<AspectRatio> chosen_ratio() const;
    bool cropping() const { return crop_overlay() != nullptr; }
    // Null outside the crop mode.
    CropOverlay* crop_overlay() const {
        return crop_overlay_ && !crop_overlay_->has_ended() ? crop_overlay_.data() : nullptr;
    }

    QPushButton* rotate_left_button = nullptr;
    QPushButton* rotate_right_button = nullptr;
    QPushButton* flip_horizontal_button = nullptr;
    QPushButton* flip_vertical_button = nullptr;
    QPushButton* upright_button = nullptr;
    QLabel* orientation_label = nullptr;
    QSlider* straighten_slider = nullptr;
    SliderValueLabel* straighten_value_label = nullptr;
    QPushButton* crop_button = nullptr;
    QComboBox* ratio_combo = nullptr;
    QPushButton* apply_crop_button = nullptr;
    QPushButton* cancel_crop_button = nullptr;

  private:
    void turn(const ToolDeclaration& tool);
    void refresh_upright();
    // The slider at the document's straighten angle, without running its handler.
    void show_straighten_setting();
    QImage picture_to_turn(const PreviewBox& box) const;
    void end_straighten_preview();
    // Esc or another change while the preview shows: the slider back at 0, nothing turned.
    void cancel_straighten();
    void crop_to_frame();
    void show_crop_controls(bool cropping);

    QPointer<CropOverlay> crop_overlay_;
    QPointer<StraightenPreview> straighten_preview_;
    QTimer* straighten_rest_ = nullptr;
    bool following_setting_ = false;
    // Esc ended the preview while the handle was held; cleared by the next press.
    bool drag_cancelled_ = false;
};

}  // namespace vexlora
