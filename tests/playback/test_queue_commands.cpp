// The engine's queue commands, each as a table: the queue and current index before, the
// command, the queue and index after (with the shuffle backup), and what the state files
// hold afterwards. After every command the published current song is the current entry
// and the queue's list model has one row per entry.
//
// A state reads "a b c @1 (c b a)": the queue, the current index and, while shuffled, the
// backup. Songs are named by one letter.

#include "playback_fixture.h"
#include "qt_printers.h"

#include "playback/playback_state_files.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <functional>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// The parsed form of one state string. An empty backup is the only sign of an unshuffled state,
// and arrange() chooses between its two set-up paths by it.
struct Arrangement {
    QStringList queue;
    int index = -1;
    QStringList backup;
};

// Splits at "@": for "c a b @0 (a b c)" the queue part is "c a b " and the rest "0 (a b c)", whose
// text up to the first space is the index. "@-1" gives an empty queue with index -1. An index that
// is no number reads as 0.
Arrangement parse(const QString& state) {
    Arrangement out;
    const QString queuePart = state.section(QLatin1Char('@'), 0, 0);
    const QString rest = state.section(QLatin1Char('@'), 1);
    out.queue = queuePart.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    out.index = rest.section(QLatin1Char(' '), 0, 0).toInt();
    // With the rest "0 (a b c)" the bracket is at 2, so the text after it is "a b c)" and dropping
    // one character leaves the backup. The closing bracket must therefore be the last character of
    // a state.
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    if (open >= 0)
        out.backup = rest.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return out;
}

// The inverse of parse(). States are compared as text, so the spacing has to match the tables
// exactly: one space before "@" unless the queue is empty ("@-1"), and no brackets for an empty
// backup.
QString format(const QStringList& queue, int index, const QStringList& backup) {
    QString out = queue.join(QLatin1Char(' ')) + (queue.isEmpty() ? "@" : " @") + QString::number(index);
    if (!backup.isEmpty())
        out += " (" + backup.join(QLatin1Char(' ')) + ")";
    return out;
}

class QueueCommands : public PlaybackFixture {
protected:
    using Command = std::function<void()>;

    // A letter is added once per test and then taken from m_songs, so the "a" handed to a command
    // is the same song as the "a" already queued. The cases that move an existing song depend on
    // this.
    SongPtr song(const QString& name) {
        if (!m_songs.contains(name))
            m_songs.insert(name, addSong(name));
        return m_songs.value(name);
    }
    SongList songs(const QStringList& names) {
        SongList out;
        for (const QString& name : names)
            out.append(song(name));
        return out;
    }
    // An empty string gives an empty list, which is what the clear and "set an empty list" cases
    // hand over.
    SongList songs(const QString& names) { return songs(names.split(QLatin1Char(' '), Qt::SkipEmptyParts)); }
    // Undoes song(): the id is read as a file path and its base name is the letter used in the
    // tables.
    static QStringList names(const SongList& list) {
        QStringList out;
        for (const SongPtr& s : list)
            out.append(QFileInfo(s->id).completeBaseName());
        return out;
    }
    // The state files hold ids instead of songs, so saved() needs this second form of names().
    QStringList namesOf(const QStringList& ids) {
        QStringList out;
        for (const QString& id : ids)
            out.append(QFileInfo(id).completeBaseName());
        return out;
    }

    // The engine holds `state` with its current entry loaded and paused. A shuffled state
    // is restored from its files, as at start-up; the others are set with replaceQueue.
    void arrange(const QString& state) {
        const Arrangement a = parse(state);
        const SongList queue = songs(a.queue);
        const SongList backup = songs(a.backup);
        // A new engine for each arrangement keeps one table row from leaking its shuffle mode or
        // index into the next. The songs above are added first, so they exist when loadStates()
        // reads files that name them.
        newEngine();
        const bool shuffled = !backup.isEmpty();
        // The backup is the first argument and the shuffled order the second. For an unshuffled
        // state both are empty, and the queue is filled by replaceQueue below.
        writeAll(path("local/play_queue_state.json"), encodePlayQueueState(backup, shuffled ? queue : SongList()));
        writeAll(path("local/play_state.json"), encodePlayState(PlayState{a.index, shuffled ? 1 : 0, 0, 0.3}));
        run(engine->loadStates());
        // replaceQueue cannot build a shuffled state: on a shuffled engine it makes the backup
        // equal to the new queue, as "x y z @1 (x y z)" shows further down, so an order such as "c
        // a b (a b c)" has to come from the files.
        if (!shuffled)
            run(engine->replaceQueue(queue, a.index));
        // Checks the set-up itself, so that a wrong start is not reported as a wrong command. The
        // parameter hides the method of the same name, hence "this->".
        ASSERT_EQ(this->state(), state);
        ASSERT_EQ(engine->isShuffled(), !a.backup.isEmpty());
    }

    QString state() const {
        return format(names(engine->playQueue()), engine->currentIndex(), names(engine->playQueueTmp()));
    }
    // The same read back from the state files.
    QString saved() {
        // Flushed first, so that the files are compared as they stand after the command and not
        // before a pending write.
        engine->flushStateFiles();
        const auto queue = decodePlayQueueState(readAll(engine->playQueueStatePath()));
        const auto play = decodePlayState(readAll(engine->playStatePath()));
        // Returns a text that no table state equals, so an undecodable file shows up as a failed
        // comparison and the empty optionals are not dereferenced.
        if (!queue || !play)
            return QStringLiteral("<unreadable>");
        return format(namesOf(queue->playQueue), play->currentIndex, namesOf(queue->playQueueTmp));
    }

    // Runs `command` on `before` and checks the state after, in the engine and in its
    // files, and whether a song was opened.
    void expectCommand(const QString& before, const Command& command, const QString& after, bool opens) {
        arrange(before);
        // A failed ASSERT in arrange() leaves only arrange(), so the caller has to stop by itself.
        // The flag stays set for the whole test, which also ends the later rows here.
        if (HasFatalFailure())
            return;
        // Counted after arrange(), because setting up a current entry can open a song too. Only
        // what the command adds decides `opens`.
        const qsizetype openedBefore = player->opened.size();
        command();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(saved(), after);
        EXPECT_EQ(player->opened.size() > openedBefore, opens);
        // With index -1 there is no entry to compare with. The current song must be null only when
        // the queue is empty; for a state such as "a b c @-1" it is not compared.
        const int index = engine->currentIndex();
        if (index >= 0) {
            EXPECT_EQ(engine->currentSongNotifier().value(), engine->playQueue().at(index));
        }
        if (engine->playQueue().isEmpty()) {
            EXPECT_EQ(engine->currentSongNotifier().value(), nullptr);
        }
        EXPECT_EQ(engine->playQueueModel()->rowCount(), engine->playQueue().size());
    }

private:
    QHash<QString, SongPtr> m_songs;
};

TEST_F(QueueCommands, PlayAt) {
    struct Case {
        const char* before;
        int index;
        const char* after;
        bool opens;
    };
    // An index outside the queue changes nothing and opens nothing. In a shuffled queue the index
    // counts in the shuffled order: 2 in "c a b" is b, and the backup stays as it was.
    const Case cases[] = {
        {"a b c @0", 2, "a b c @2", true},
        {"a b c @1", 1, "a b c @1", true},  // the current entry again, from its start
        {"a b c @1", 3, "a b c @1", false},
        {"a b c @1", -1, "a b c @1", false},
        {"a b c @-1", 0, "a b c @0", true},
        {"c a b @0 (a b c)", 2, "c a b @2 (a b c)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " play at " + std::to_string(c.index));
        expectCommand(
            c.before, [&] { run(engine->playAt(c.index)); }, c.after, c.opens);
        // arrange() leaves the engine paused, so a refused index must also leave it paused, while
        // an accepted one starts playback.
        EXPECT_EQ(engine->isPlayingNotifier().value(), c.opens);
    }
}

TEST_F(QueueCommands, InsertNext) {
    struct Case {
        const char* before;
        const char* songs;  // one song goes through insert2Next, several through insertSongsNext
        const char* after;
        bool changed;
    };
    // A queued song is moved, not doubled. For "a" in "a b c d e @2", a leaves row 0, c slides to
    // 1 and a lands behind it: "b c a d e @1". The current song itself is skipped, so "x c a"
    // places only x and a. With no current entry the insert goes to row 0. While shuffled, a new
    // song joins the end of the backup and a moved one keeps its place there.
    const Case cases[] = {
        {"a b c d e @2", "x", "a b c x d e @2", true},
        {"a b c d e @2", "a", "b c a d e @1", true},
        {"a b c d e @2", "e", "a b c e d @2", true},
        {"a b c d e @2", "c", "a b c d e @2", false},
        {"a b c @-1", "x", "x a b c @-1", true},
        {"@-1", "x", "x @-1", true},
        {"a b c d e @2", "x y", "a b c x y d e @2", true},
        {"a b c d e @2", "x c a", "b c x a d e @1", true},
        {"c a b @0 (a b c)", "x", "c x a b @0 (a b c x)", true},
        {"c a b @0 (a b c)", "b", "c b a @0 (a b c)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " insert next " + c.songs);
        const SongList added = songs(QString::fromLatin1(c.songs));
        bool changed = false;
        expectCommand(
            c.before,
            [&] { changed = added.size() == 1 ? engine->insert2Next(added[0]) : engine->insertSongsNext(added); },
            c.after, false);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(QueueCommands, Append) {
    struct Case {
        const char* before;
        const char* songs;  // one song goes through add2Last, several through appendSongs
        const char* after;
        bool changed;
    };
    // Moves work as for inserting: for "x a", a leaves row 0, the index drops from 2 to 1, and
    // both songs end up last in the given order. Appending the current song alone reports no
    // change. A shuffled queue passes only new songs on to its backup.
    const Case cases[] = {
        {"a b c d e @2", "x", "a b c d e x @2", true},
        {"a b c d e @2", "a", "b c d e a @1", true},
        {"a b c d e @2", "d", "a b c e d @2", true},
        {"a b c d e @2", "c", "a b c d e @2", false},
        {"@-1", "x", "x @-1", true},
        {"a b c d e @2", "x a", "b c d e x a @1", true},
        {"c a b @0 (a b c)", "x", "c a b x @0 (a b c x)", true},
        {"c a b @0 (a b c)", "a", "c b a @0 (a b c)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " append " + c.songs);
        const SongList added = songs(QString::fromLatin1(c.songs));
        bool changed = false;
        expectCommand(
            c.before, [&] { changed = added.size() == 1 ? engine->add2Last(added[0]) : engine->appendSongs(added); },
            c.after, false);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(QueueCommands, MoveEntry) {
    struct Case {
        const char* before;
        int from, to;
        const char* after;
    };
    // `to` is the row the entry has afterwards: 0 to 4 gives "b c d e a". The index follows the
    // current song, so c goes from 2 to 1 there, to 3 when e is moved to the front, and to 0 when
    // c itself is. A row outside the queue on either side makes the call do nothing.
    const Case cases[] = {
        {"a b c d e @2", 0, 4, "b c d e a @1"}, {"a b c d e @2", 4, 0, "e a b c d @3"},
        {"a b c d e @2", 2, 0, "c a b d e @0"}, {"a b c d e @2", 3, 4, "a b c e d @2"},
        {"a b c d e @2", 0, 2, "b c a d e @1"}, {"a b c d e @2", 1, 1, "a b c d e @2"},
        {"a b c d e @2", 5, 0, "a b c d e @2"}, {"a b c d e @2", 0, -1, "a b c d e @2"},
        {"a b c @-1", 0, 2, "b c a @-1"},       {"c a b @0 (a b c)", 0, 2, "a b c @2 (a b c)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " move " + std::to_string(c.from) + "->" + std::to_string(c.to));
        expectCommand(
            c.before, [&] { engine->moveEntry(c.from, c.to); }, c.after, false);
    }
}

TEST_F(QueueCommands, RemoveEntries) {
    struct Case {
        const char* before;
        QList<int> rows;
        const char* after;
        bool opens;  // the current entry went: the one that followed it loads
    };
    // Rows refer to the queue before the call, in any order; repeated and outside ones are
    // ignored, so {2, 2, 9, -1} removes c once. Removing {1, 3, 2} around current c leaves "a e",
    // and e, the next survivor, becomes current at 1. If none follows, the first entry does.
    // Removed songs leave the backup too. The last row must empty the queue, because the check
    // after the loop reads the player's final call.
    const Case cases[] = {
        {"a b c d e @2", {0}, "b c d e @1", false},
        {"a b c d e @2", {4}, "a b c d @2", false},
        {"a b c d e @2", {2}, "a b d e @2", true},
        {"a b c d e @4", {4}, "a b c d @0", true},
        {"a b c d e @2", {1, 3, 2}, "a e @1", true},
        {"a b c d e @2", {2, 3, 4}, "a b @0", true},
        {"a b c d e @2", {2, 2, 9, -1}, "a b d e @2", true},
        {"a b c d e @2", {7, -1}, "a b c d e @2", false},
        {"a b c @-1", {0}, "b c @-1", false},
        {"a b c d e @2", {4, 3, 2, 1, 0}, "@-1", false},
        {"c a b @0 (a b c)", {1}, "c b @0 (b c)", false},
        {"c a b @0 (a b c)", {0, 1, 2}, "@-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " remove " + ::testing::PrintToString(c.rows));
        expectCommand(
            c.before, [&] { run(engine->removeEntries(c.rows)); }, c.after, c.opens);
    }
    // An emptied queue stops.
    EXPECT_EQ(player->calls.last(), "stop");
}

TEST_F(QueueCommands, ClearAndSetQueue) {
    struct Case {
        const char* name;
        const char* before;
        // The engine is a parameter because arrange() makes a new one for each row, after this
        // table has been built.
        std::function<QCoro::Task<>(PlaybackEngine&, const SongList&)> command;
        const char* songs;  // handed to the command
        const char* after;
        bool opens;
    };
    const auto clear = [](PlaybackEngine& e, const SongList&) { return e.clear(); };
    // A third argument to setPlayQueue picks the starting entry. An empty list is refused and the
    // old queue stays, whereas replaceQueue with an index past the end (3 of three songs) takes
    // the queue but leaves none current and opens nothing.
    const Case cases[] = {
        {"clear", "a b c @1", clear, "", "@-1", false},
        {"clear a shuffled queue", "c a b @0 (a b c)", clear, "", "@-1", false},
        {"clear an empty queue", "@-1", clear, "", "@-1", false},
        {"set in order", "a b c @1", [](PlaybackEngine& e, const SongList& s) { return e.setPlayQueue(s, 0); }, "x y z",
         "x y z @0", true},
        {"set at a tapped song", "a b c @1",
         [](PlaybackEngine& e, const SongList& s) { return e.setPlayQueue(s, 0, 2); }, "x y z", "x y z @2", true},
        {"set an empty list: nothing", "a b c @1",
         [](PlaybackEngine& e, const SongList& s) { return e.setPlayQueue(s, 0); }, "", "a b c @1", false},
        {"replace at an entry", "c a b @0 (a b c)",
         [](PlaybackEngine& e, const SongList& s) { return e.replaceQueue(s, 1); }, "x y z", "x y z @1 (x y z)", true},
        {"replace with none current", "a b c @1",
         [](PlaybackEngine& e, const SongList& s) { return e.replaceQueue(s, 3); }, "x y z", "x y z @-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongList given = songs(QString::fromLatin1(c.songs));
        expectCommand(
            c.before, [&] { run(c.command(*engine, given)); }, c.after, c.opens);
    }
}

TEST_F(QueueCommands, EveryChangeIsHeardByTheQueueListeners) {
    arrange("a b c d e @2");
    QSignalSpy index(engine.get(), &PlaybackEngine::currentIndexChanged);
    QSignalSpy queue(&engine->playQueueNotifier(), &ValueNotifier::changed);
    // The commands run one after another on the same engine, so their order matters and clearing
    // comes last. Insert and append leave the index at 2, yet currentIndexChanged is expected from
    // them as well: listeners are told of a queue change even if the number stays the same.
    const QList<std::pair<const char*, Command>> commands = {
        {"insert", [&] { engine->insert2Next(song("x")); }}, {"append", [&] { engine->add2Last(song("y")); }},
        {"move", [&] { engine->moveEntry(0, 3); }},          {"remove", [&] { run(engine->removeEntries({0})); }},
        {"reverse", [&] { engine->reversePlayQueue(); }},    {"clear", [&] { run(engine->clear()); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Emptied before each command, so that a signal from the previous one cannot satisfy the
        // checks. Only a minimum of one is required, not an exact number.
        index.clear();
        queue.clear();
        command();
        EXPECT_GE(index.size(), 1);
        EXPECT_GE(queue.size(), 1);
    }
}

}  // namespace
