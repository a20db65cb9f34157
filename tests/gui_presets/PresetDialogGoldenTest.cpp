// Pictures of the five preset dialogs (and the new-preset dialog with its
// error) in the light and dark palettes, over the modal viewer's dimming as
// the editor shows them at 552 x 404. Tolerance: a channel may differ by 2
// and 0.5 % of the pixels, for anti-aliasing.
#include "DialogFixture.h"
#include "GoldenImage.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

using namespace dialogtest;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr int width = 552, height = 404;
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;

// Every layer under root, each at its place in root (transforms included),
// clipped to its own size, parents before children: what the compositor
// shows of the dialog's layers.
void paintLayers(juce::Component& root, juce::Component& c, SkCanvas* canvas)
{
    if (&c != &root && !c.isVisible()) // the viewer shows the dialog itself
        return;
    if (auto* layer = dynamic_cast<KelSkiaComponent*>(&c))
        if (const auto painter = layer->scaffold->painter.load())
        {
            const juce::Point<int> at = root.getLocalPoint(&c, juce::Point<int>());
            layer->scaffold->bounds = c.getBounds(); // as the compositor copies it for the painter
            canvas->save();
            canvas->translate(float(at.x), float(at.y));
            canvas->clipRect(SkRect::MakeWH(float(c.getWidth()), float(c.getHeight())));
            painter->paint(canvas);
            canvas->restore();
        }
    for (juce::Component* child : c.getChildren())
        paintLayers(root, *child, canvas);
}

std::vector<uint32_t> paintDialog(KelPresetModal& dialog, int theme)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    const auto info = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(width) * 4);
    KelModalViewer viewer;
    const uint32_t dim = viewer.scaffold->findColour(ownColourId(2));
    // Animations (button flashes) settle within 45 frames at 60 per second.
    for (int frame = 0; frame < 45; ++frame)
        dialog.refresh(true);
    canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
    canvas->drawColor((dim & 0x00ffffffu) | (uint32_t(modalDimAlphaByte(viewer.painter->alpha.load())) << 24));
    paintLayers(dialog, dialog, canvas.get());
    return pixels;
}
} // namespace

class PresetDialogGoldens : public DialogFixture
{
protected:
    void SetUp() override { start(); }
    void TearDown() override
    {
        lookAndFeel->mLookAndFeel.setTheme(0);
        DialogFixture::TearDown();
    }

    void expectPicture(const KelModalViewer::ModalSettings& r, const std::string& name,
                       void (*prepare)(KelPresetModal&) = nullptr)
    {
        for (int theme : {0, 1})
        {
            // Dialogs take their colours from the palette when they are built.
            lookAndFeel->mLookAndFeel.setTheme(theme);
            const auto dialog = open(r);
            ASSERT_NE(dialog, nullptr);
            if (prepare != nullptr)
                prepare(*dialog);
            const auto pixels = paintDialog(*dialog, theme);
            EXPECT_MATCHES_GOLDEN(name + (theme == 1 ? "_dark" : "_light"), pixels.data(), width, height,
                                  size_t(width) * 4, mrvtest::PixelOrder::BGRA, tolerance);
        }
    }
};

TEST_F(PresetDialogGoldens, NewPreset)
{
    expectPicture(request(0), "preset_dialog_new");
}

TEST_F(PresetDialogGoldens, NewPresetWithItsErrorAndTheToggleOn)
{
    expectPicture(request(0), "preset_dialog_new_error", [](KelPresetModal& d) {
        auto& save = dynamic_cast<KelPresetSaveModal&>(d);
        save.mNotesField->editor->setText("for vocals");
        deliverKey(*save.mMakeDefaultField->child, returnKey);
        d.submit();
    });
}

TEST_F(PresetDialogGoldens, Update)
{
    expectPicture(request(1, "u-2"), "preset_dialog_update");
}

TEST_F(PresetDialogGoldens, Edit)
{
    expectPicture(request(2, "u-1"), "preset_dialog_edit");
}

TEST_F(PresetDialogGoldens, Delete)
{
    expectPicture(request(3, "u-3"), "preset_dialog_delete");
}

TEST_F(PresetDialogGoldens, Replace)
{
    expectPicture(request(4, "f-1"), "preset_dialog_replace");
}
