/*
 * Puts an AR scene together through the engine's singletons and steps it to a settled state before
 * returning. BuildARView installs a new clock, gives the simulated device a path in the default
 * room, has AddARCamera create the session objects, then alternates scene changes with runs of
 * frames. The order matters: the book is posed and activated only after the first run, and the
 * second run plays with it active.
 */
#include "bench/ar_view_scene.h"

#include <memory>

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_pose_driver.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/virtual_clock.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/default_book.h"

namespace bench {

engine::Object* AddARCamera(engine::Scene& scene) {
    scene.CreateObject("AR Session")->AddComponent<ar::ARSession>();
    engine::Object* origin = scene.CreateObject("AR Session Origin");
    origin->AddComponent<ar::ARSessionOrigin>();
    origin->AddComponent<ar::ARPlaneManager>();
    // A child of the origin, so the camera's transform is relative to the origin's.
    engine::Object* camera = origin->CreateChild("AR Camera");
    camera->AddComponent<engine::Camera>()->SetNearClipPlane(0.05f);
    camera->AddComponent<ar::ARPoseDriver>();
    camera->AddComponent<ar::ARCameraManager>();
    camera->AddComponent<ar::ARCameraBackground>();
    return camera;
}

void BuildARView(bool walking, int framesPerSecond) {
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::make_unique<engine::VirtualClock>(framesPerSecond));
    const auto& room = ar::SimulatedRoom::Default();
    ar::SimulatedDevice::SetPath(walking ? ar::DevicePath::WalkAroundTable(room)
                                         : ar::DevicePath::LookDownAtTable(room));
    auto& scene = engine::SceneManager::ActiveScene();
    AddARCamera(scene);
    auto* book = quillora::MakeDefaultBook(scene.CreateObject("BookManager"))
                     ->GetComponent<quillora::BookController>();
    // Whole-number arithmetic: at 30 frames/s this runs 45 frames, 1.5 s of clock time; at 25 it
    // runs 37, the half frame dropped.
    loop.RunFrames(framesPerSecond * 3 / 2);  // the table found, the device at its first view
    book->UpdatePose({room.TableCentre(), {}});
    book->SetActive(true);
    loop.RunFrames(framesPerSecond);  // the book's fade
}

}  // namespace bench
