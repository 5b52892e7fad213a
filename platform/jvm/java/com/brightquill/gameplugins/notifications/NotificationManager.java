package com.brightquill.gameplugins.notifications;

import com.skypaw.engine.GameActivity;
import com.skypaw.engine.JsonText;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The notifications manager on the desktop: keeps the scheduled reminders in notifications.json
 * in the data folder, which the game shows while it runs and the reminders agent while it is
 * closed, and opens store pages through the desktop's link opener. The file changes only under
 * notifications.lock, read afresh each time, so nothing the agent took off comes back.
 */
public final class NotificationManager {
    static final String FILE = "notifications.json";
    static final String LOCK = "notifications.lock";
    static final int MAX_FILE_BYTES = 256 * 1024;
    static final long MAX_TIME_MAGNITUDE = 1L << 40;
    static final long MAX_REPEAT_HOURS = 24L * 366 * 100;
    static final long LOCK_PATIENCE_MS = 2000;
    static final String MARKET = "market://details?id=";

    private static NotificationManager instance;

    private final GameActivity activity;

    private NotificationManager(GameActivity activity) {
        this.activity = activity;
    }

    public static synchronized NotificationManager getInstance(GameActivity activity) {
        if (activity == null) throw new NullPointerException("no activity");
        if (instance == null || instance.activity != activity) {
            instance = new NotificationManager(activity);
        }
        return instance;
    }

    public static synchronized NotificationManager instance() {
        return instance;
    }

    public void clearNotifications() throws IOException {
        change(true, null);
    }

    public void startNotification(int id, String triggerTime, String title, String contents)
            throws IOException {
        schedule(new Reminder(id, parseTime(triggerTime), 0, title, contents));
    }

    public void StartRepeatingNotification(
            int id, String triggerTime, String frequency, String title, String contents)
            throws IOException {
        long hours = Long.parseLong(frequency);
        if (hours <= 0 || hours > MAX_REPEAT_HOURS) {
            throw new IllegalArgumentException("repeat frequency " + frequency);
        }
        schedule(new Reminder(id, parseTime(triggerTime), hours, title, contents));
    }

    public void openStoreToRate() {
        activity.openLink(appPage(activity.getPackageName()));
    }

    /** A store link names an app by its package; any other link is opened as it is. */
    public void openStoreToApp(String link) {
        activity.openLink(link.startsWith(MARKET) ? appPage(link.substring(MARKET.length())) : link);
    }

    private String appPage(String pkg) {
        return activity.getStoreSite() + "/store/apps/details?id=" + pkg;
    }

    private static long parseTime(String text) {
        long t = Long.parseLong(text);
        if (t < -MAX_TIME_MAGNITUDE || t > MAX_TIME_MAGNITUDE) {
            throw new IllegalArgumentException("trigger time " + t);
        }
        return t;
    }

    private void schedule(Reminder r) throws IOException {
        change(false, r);
    }

    /**
     * Under the lock: the file as it is now (or nothing, to clear it), with r in place of any
     * reminder of its id.
     */
    private synchronized void change(boolean clear, Reminder r) throws IOException {
        long lock = takeLock();
        try {
            List<Reminder> list = clear ? new ArrayList<>() : read();
            if (r != null) put(list, r);
            activity.writeFile(FILE, write(list));
        } finally {
            activity.unlock(lock);
        }
    }

    private long takeLock() throws IOException {
        long until = System.currentTimeMillis() + LOCK_PATIENCE_MS;
        while (true) {
            long lock = activity.tryLock(LOCK);
            if (lock != 0) return lock;
            if (System.currentTimeMillis() >= until) {
                throw new IOException("another process holds " + LOCK);
            }
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IOException("interrupted while waiting for " + LOCK);
            }
        }
    }

    /** The schedule in the file; what is not one counts as none, with a warning. */
    private List<Reminder> read() throws IOException {
        List<Reminder> list = new ArrayList<>();
        String text = activity.readFile(FILE, MAX_FILE_BYTES);
        if (text == null || text.isEmpty()) return list;
        Object doc;
        try {
            doc = JsonText.parse(text);
        } catch (IllegalArgumentException e) {
            doc = null;
        }
        if (!(doc instanceof List)) {
            activity.log(GameActivity.WARNING, "Notifications: " + FILE
                    + " is not a list of reminders; taken as no reminders");
            return list;
        }
        for (Object e : (List<?>) doc) {
            Reminder r = Reminder.of(e);
            if (r == null) {
                activity.log(GameActivity.WARNING,
                        "Notifications: a damaged entry in " + FILE + " was left out");
                continue;
            }
            if (r.trigger < -MAX_TIME_MAGNITUDE || r.trigger > MAX_TIME_MAGNITUDE) {
                activity.log(GameActivity.WARNING, "Notifications: an entry in " + FILE
                        + " with a time out of range was left out");
                continue;
            }
            put(list, r);
        }
        return list;
    }

    /** A reminder in place of any of its id, at the end. */
    private static void put(List<Reminder> list, Reminder r) {
        for (int i = list.size() - 1; i >= 0; i--) {
            if (list.get(i).id == r.id) list.remove(i);
        }
        list.add(r);
    }

    /**
     * As the game's own files are written: keys in name order, two spaces a level, or on one
     * line when that is what keeps the file within what a reader takes; past that the file
     * already there stands.
     */
    private static String write(List<Reminder> list) throws IOException {
        String text = layOut(list, "\n", "  ", ": ");
        if (utf8Length(text) > MAX_FILE_BYTES) text = layOut(list, "", "", ":");
        if (utf8Length(text) > MAX_FILE_BYTES) {
            throw new IOException("the schedule of " + list.size() + " reminders would take "
                    + utf8Length(text) + " bytes, more than the " + MAX_FILE_BYTES
                    + " a reader takes; " + FILE + " was not written");
        }
        return text;
    }

    private static String layOut(List<Reminder> list, String nl, String indent, String colon) {
        if (list.isEmpty()) return "[]\n";
        String in1 = indent;
        String in2 = indent + indent;
        StringBuilder b = new StringBuilder("[").append(nl);
        for (int i = 0; i < list.size(); i++) {
            Reminder r = list.get(i);
            b.append(in1).append('{').append(nl)
                    .append(in2).append("\"contents\"").append(colon)
                    .append(JsonText.quote(r.contents)).append(',').append(nl)
                    .append(in2).append("\"id\"").append(colon).append(r.id).append(',').append(nl)
                    .append(in2).append("\"repeatHours\"").append(colon).append(r.repeatHours)
                    .append(',').append(nl)
                    .append(in2).append("\"title\"").append(colon).append(JsonText.quote(r.title))
                    .append(',').append(nl)
                    .append(in2).append("\"trigger\"").append(colon).append(r.trigger).append(nl)
                    .append(in1).append('}').append(i + 1 < list.size() ? "," : "").append(nl);
        }
        return b.append("]\n").toString();
    }

    /** Bytes of the text in UTF-8, a half of a pair alone counted as the U+FFFD it becomes. */
    private static long utf8Length(String s) {
        long n = 0;
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < 0x80) {
                n += 1;
            } else if (c < 0x800) {
                n += 2;
            } else if (Character.isHighSurrogate(c) && i + 1 < s.length()
                    && Character.isLowSurrogate(s.charAt(i + 1))) {
                n += 4;
                i++;
            } else {
                n += 3;
            }
        }
        return n;
    }

    private static final class Reminder {
        final int id;
        final long trigger;
        final long repeatHours;
        final String title;
        final String contents;

        Reminder(int id, long trigger, long repeatHours, String title, String contents) {
            this.id = id;
            this.trigger = trigger;
            this.repeatHours = repeatHours;
            this.title = title == null ? "" : title;
            this.contents = contents == null ? "" : contents;
        }

        static Reminder of(Object e) {
            if (!(e instanceof Map)) return null;
            Map<?, ?> m = (Map<?, ?>) e;
            Object id = m.get("id");
            Object trigger = m.get("trigger");
            Object repeat = m.containsKey("repeatHours") ? m.get("repeatHours") : Long.valueOf(0);
            Object title = m.get("title");
            Object contents = m.get("contents");
            if (!(id instanceof Long) || !(trigger instanceof Long) || !(repeat instanceof Long)
                    || !(title instanceof String) || !(contents instanceof String)) {
                return null;
            }
            long hours = (Long) repeat;
            if (hours < 0 || hours > MAX_REPEAT_HOURS) hours = 0;
            long whole = (Long) id;
            if (whole < Integer.MIN_VALUE || whole > Integer.MAX_VALUE) return null;
            return new Reminder((int) whole, (Long) trigger, hours, (String) title,
                    (String) contents);
        }
    }
}
