// The two set-up controllers: which host shows the surface and which materials they build.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/painting/ColornailManager.h"
#include "tests/painting/painting_fixture.h"

namespace lacq::test {
namespace {

using game::ColornailManager;
using game::TintaroManager;

// Builds a scene of card hosts, adds one of the two controllers with its references filled in, and
// checks which host ends up active, what the surface points at and which materials were made. A
// test sets the camera member inside its build callback before calling fill, which copies it into
// the controller. Except for the last painting scene, the checks follow the build without a step,
// so the controllers must finish their set-up within it. The tests that loop over cases call
// fresh() before each one.
class ScratchSetupTest : public PaintingTest {
protected:
    // Three hosts of every kind, all switched on, plus a tutorial image host switched off.
    struct Hosts {
        SceneObject* mesh;
        SceneObject* sprite;
        SceneObject* image;
        SceneObject* tutorial;
    };
    // The mesh and sprite hosts stand on their own, while both image hosts are children of the
    // canvas. The hosts that start active make the later checks meaningful: a controller has to
    // switch off the ones it does not use.
    Hosts make_hosts() {
        SceneObject& canvas = world->create("Canvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>();
        Hosts h{&world->create("MeshCard"), &world->create("SpriteCard"), &world->create("ImageCard", &canvas),
                &world->create("TutorialCard", &canvas)};
        h.mesh->add<MeshRenderer>();
        h.sprite->add<SpriteRenderer>();
        for (SceneObject* o : {h.image, h.tutorial}) {
            o->add<ui::RectTransform>().set_fixed({0.5f, 0.5f}, {200, 320});
            o->add<ui::Image>();
        }
        // Starting off lets the tutorial case prove that the controller switches this host on, and
        // the other cases that it leaves it alone.
        h.tutorial->set_active(false);
        return h;
    }
    // Serves both controllers because they spell these fields alike. RenderType, Card and the
    // tutorial host differ per test and are set by the caller.
    template <typename Manager>
    void fill(Manager& m, const Hosts& h) {
        // Reads the fixture's camera, so the caller must have assigned it in the current build;
        // after fresh() the old pointer belongs to the previous scene.
        m.MainCamera = camera;
        m.ScratchSurfaceSprite = sprites().get("nail/nail0");
        m.EraseTexture = square_brush(4);
        m.MeshCard = h.mesh;
        m.SpriteCard = h.sprite;
        m.ImageCard = h.image;
        m.MaskShader = shaders().get("mask");
        m.BrushShader = shaders().get("brush");
        m.MaskProgressShader = shaders().get("progress");
    }
    // MainCamera and Eraser are left as the component creates them, so a test can tell what the
    // controller fills in from what it finds already set.
    template <typename Surface>
    Surface& surface(const char* name) {
        SceneObject& o = world->create(name);
        o.add<Camera>().culling_mask = 0;
        return o.add<Surface>();
    }
    Camera* camera = nullptr;
};

TEST_F(ScratchSetupTest, TintaroManagerPaintsOnTheTutorialHostUntilTheTutorialIsDone) {
    struct Case {
        int tutorial;
        TintaroManager::TintaroRenderType render_type;
        bool on_tutorial_host;
    };
    // A stored 0 picks the tutorial host, while 1 and 5 both pick the ordinary image host, so the
    // choice is not tied to the value 1. The mesh and sprite render types show that this
    // controller does not follow RenderType.
    for (Case c : {Case{0, TintaroManager::MeshSurface, true}, Case{1, TintaroManager::SpriteSurface, false},
                   Case{5, TintaroManager::MeshSurface, false}}) {
        fresh();
        // Written before the build, because the controller has already read the preference into
        // tut when build returns.
        world->prefs().set_int("tutorial", c.tutorial);
        Hosts h{};
        TintaroManager* m = nullptr;
        game::Tintaro* card = nullptr;
        world->build([&] {
            camera = &world->create("MainCamera").add<Camera>();
            h = make_hosts();
            card = &surface<game::Tintaro>("Surface");
            m = &world->create("Tintaro").add<TintaroManager>();
            fill(*m, h);
            m->RenderType = c.render_type;
            m->tutorialImageCard = h.tutorial;
            m->Card = card;
        });
        SCOPED_TRACE("tutorial " + std::to_string(c.tutorial));
        EXPECT_EQ(m->tut, c.tutorial);
        SceneObject* host = c.on_tutorial_host ? h.tutorial : h.image;
        SceneObject* other = c.on_tutorial_host ? h.image : h.tutorial;
        EXPECT_EQ(card->Surface, &host->transform());
        EXPECT_TRUE(host->active_self());
        // For tutorial 0 the other host is the image card, which began on and must stay on; for 1
        // and 5 it is the tutorial card, which began off and must stay off.
        EXPECT_EQ(other->active_self(), other == h.image) << "the other image host is left as it was";
        EXPECT_FALSE(h.mesh->active_self());
        EXPECT_FALSE(h.sprite->active_self());
        auto* image = host->get<ui::Image>();
        EXPECT_EQ(image->sprite.texture, m->ScratchSurfaceSprite.texture);
        EXPECT_EQ(image->material, m->scratchSurfaceMaterial);
        // The materials: built here, referenced by the surface.
        EXPECT_EQ(card->MainCamera, camera);
        EXPECT_EQ(card->ScratchSurface, m->scratchSurfaceMaterial);
        EXPECT_EQ(m->scratchSurfaceMaterial->shader(), m->MaskShader);
        EXPECT_EQ(m->scratchSurfaceMaterial->main_texture(), m->ScratchSurfaceSprite.texture);
        EXPECT_EQ(card->Eraser, m->eraserMaterial);
        EXPECT_EQ(m->eraserMaterial->shader(), m->BrushShader);
        EXPECT_EQ(m->eraserMaterial->main_texture(), m->EraseTexture);
        EXPECT_EQ(card->Progress, m->progressMaterial);
        EXPECT_EQ(m->progressMaterial->shader(), m->MaskProgressShader);
        // The progress material gets its shader during set-up but no texture yet.
        EXPECT_EQ(m->progressMaterial->main_texture(), nullptr);
    }
}

TEST_F(ScratchSetupTest, ColornailManagerShowsTheHostItsRenderTypeNames) {
    struct Case {
        int render_type;
        int shown;  // 0 mesh, 1 sprite, 2 image
    };
    // The values 0, 1 and 2 each name a host; 7 and -1 name none and fall through to the image
    // host.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}, Case{-1, 2}}) {
        fresh();
        Hosts h{};
        ColornailManager* m = nullptr;
        game::nailScratch* card = nullptr;
        world->build([&] {
            camera = &world->create("MainCamera").add<Camera>();
            h = make_hosts();
            card = &surface<game::nailScratch>("Surface");
            m = &world->create("Colornail").add<ColornailManager>();
            fill(*m, h);
            m->RenderType = static_cast<ColornailManager::TintaroRenderType>(c.render_type);
            m->Card = card;
        });
        SCOPED_TRACE("RenderType " + std::to_string(c.render_type));
        SceneObject* hosts[3] = {h.mesh, h.sprite, h.image};
        // With c.shown 1, only i == 1 may be active, so the mesh and image hosts must have been
        // switched off.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(hosts[i]->active_self(), i == c.shown) << "host " << i;
        EXPECT_EQ(card->Surface, &hosts[c.shown]->transform());
        switch (c.shown) {
            // A mesh host has no sprite to receive the scratch texture, so only its material is
            // compared.
            case 0: EXPECT_EQ(h.mesh->get<MeshRenderer>()->material, m->scratchSurfaceMaterial); break;
            case 1:
                EXPECT_EQ(h.sprite->get<SpriteRenderer>()->material, m->scratchSurfaceMaterial);
                EXPECT_EQ(h.sprite->get<SpriteRenderer>()->sprite.texture, m->ScratchSurfaceSprite.texture);
                break;
            default:
                EXPECT_EQ(h.image->get<ui::Image>()->material, m->scratchSurfaceMaterial);
                EXPECT_EQ(h.image->get<ui::Image>()->sprite.texture, m->ScratchSurfaceSprite.texture);
        }
    }
}

// What the surface arrives with stays: its own camera and its own brush material. The brush
// can then not be changed from the controller; otherwise SetEraseTexture changes the stamp.
TEST_F(ScratchSetupTest, SurfaceKeepsWhatItHasAndSetEraseTextureChangesTheStamp) {
    {
        Hosts h{};
        ColornailManager* m = nullptr;
        game::nailScratch* card = nullptr;
        Camera* own = nullptr;
        // Made without a texture, so the null check further down shows that the controller left it
        // alone.
        auto own_brush = std::make_shared<Material>(shaders().get("brush"));
        world->build([&] {
            camera = &world->create("MainCamera").add<Camera>();
            own = &world->create("OtherCamera").add<Camera>();
            h = make_hosts();
            card = &surface<game::nailScratch>("Surface");
            // Both are set before the controller is added, so its set-up meets a surface that
            // already has them.
            card->MainCamera = own;
            card->Eraser = own_brush;
            m = &world->create("Colornail").add<ColornailManager>();
            fill(*m, h);
            m->RenderType = ColornailManager::CanvasSurface;
            m->Card = card;
        });
        EXPECT_EQ(card->MainCamera, own);
        EXPECT_EQ(card->Eraser, own_brush);
        // With a brush already on the surface the controller builds none, yet it still makes the
        // scratch material.
        EXPECT_EQ(m->eraserMaterial, nullptr);
        EXPECT_NE(m->scratchSurfaceMaterial, nullptr);
        m->SetEraseTexture(square_brush(8));  // nothing to change
        EXPECT_EQ(own_brush->main_texture(), nullptr);
    }
    // The second half starts over with the fixture's painting scene, where the controller can
    // change the brush.
    fresh();
    Scene s = build_scene({.size = {64, 64}});
    world->step();
    // The new brush must be in place before the press, since the following step puts down the
    // stamp that is counted.
    s.manager->SetEraseTexture(square_brush(6));
    press(at({20, 20}));
    world->step();
    EXPECT_EQ(stamped_count(read(s.surface->renderTexture)), 36) << "a 6 x 6 stamp from the new brush";
}

}  // namespace
}  // namespace lacq::test
