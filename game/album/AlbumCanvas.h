#pragma once
// The album of past makeovers, opened from the main menu's "My Art" button: a grid of the
// saved keepsakes' thumbnails, newest first, scrolled by dragging (it carries on and slows down
// after the finger lifts); a tap shows a picture whole with its date, from where it can be
// deleted after a question. Back (and the back key) closes the question, then the picture, then
// the album. With no pictures yet it says how to make one.
//
// The grid is a fixed set of cells (the scene's `Cells`, enough to cover the view and a row
// more) that take the pictures of the rows in view as it scrolls, so an album of any size
// costs the same to draw. Thumbnails are read or made on a worker thread, a few at a time, and
// only for the rows in view and near it; a cell waits on a soft blank until its own arrives.
// A picture that cannot be read is left out with one log line.
//
// Lifetime: the scene's; work handed to the worker that is still running when the scene goes
// finishes on the worker and its result is dropped. Main thread only, apart from that work.

#include <atomic>
#include <cstdint>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/background_queue.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/render/image.h"
#include "game/album/album_store.h"

namespace lacq {
class Texture;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace lacq

namespace lacq::game {

class AlbumCanvas : public Behaviour {
public:
    static void reflect(scene::Reflector<AlbumCanvas>& r);

    static constexpr int Columns = 3;
    static constexpr float CellStepX = 330;
    static constexpr float CellStepY = 563;

    Ref<SceneObject> albumRoot;      // everything of the album, shown while it is open
    Ref<SceneObject> albumGrid;      // the cells' parent; its rectangle is the part in view
    std::vector<Ref<SceneObject>> Cells;
    Ref<SceneObject> albumEmpty;     // "no pictures yet"
    Ref<SceneObject> albumView;      // one picture whole
    Ref<ui::Image> albumPicture;
    Ref<ui::Text> albumDate;
    Ref<SceneObject> albumConfirm;   // "Delete this picture?"

    void awake() override;
    void update() override;
    void on_destroy() override;

    // The main menu's "My Art" button.
    void open();
    // Closes the top-most of: the question, the picture, the album. False when it was closed.
    bool close_top();
    // The back button.
    void Back() { close_top(); }
    // A cell's tap: shows its picture whole (ignored when the press was a drag).
    void cell(int k);
    // The picture's delete button asks; the question's YES deletes, its NO keeps it.
    void askDelete();
    void confirmDelete();
    void cancelDelete();

    bool is_open() const;
    float scroll() const { return m_scroll; }
    const std::vector<AlbumEntry>& pictures() const { return m_entries; }
    // The picture a cell shows now, or -1.
    int cell_picture(int k) const;

private:
    // A picture asked of the worker. `done` is raised by the task itself, so a result is taken
    // only once it is there: without a thread (the browser) the queue runs its tasks a few
    // milliseconds a frame, and asking a future early would run the task there and then.
    struct Pending {
        std::string file;
        std::future<std::optional<Image>> result;
        std::shared_ptr<std::atomic<bool>> done;
        bool ready() const { return done->load(); }
    };
    Pending submit(const AlbumEntry& entry, bool whole);

    AlbumStore& store();
    void layout_cells();
    void read_input();
    void scroll_by(float dy);
    float max_scroll() const;
    float view_height() const;
    void request(const AlbumEntry& entry);
    void collect_finished();
    std::shared_ptr<Texture> cached(const std::string& file);
    void show_picture(int index);
    void leave_out(const std::string& file);
    void blank(int k, const std::string& file);

    std::optional<AlbumStore> m_store;
    std::vector<AlbumEntry> m_entries;
    // The thumbnails made so far, most recently used first; a bounded number stay.
    std::list<std::pair<std::string, std::shared_ptr<Texture>>> m_thumbs;
    std::vector<Pending> m_pending;
    std::optional<Pending> m_pending_picture;
    std::vector<int> m_cell_picture;
    int m_viewing = -1;
    float m_scroll = 0;      // reference pixels the grid is moved up by
    float m_velocity = 0;    // reference pixels a second, after the finger lifted
    bool m_dragging = false;
    bool m_press_moved = false;
    bool m_pressed = false;
    float m_press_y = 0;
    float m_last_y = 0;
    std::unique_ptr<BackgroundQueue> m_worker;
};

}  // namespace lacq::game
