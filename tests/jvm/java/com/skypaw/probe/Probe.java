package com.skypaw.probe;

/** What the bridge's tests call: each method shows what arrived, or fails as Java code does. */
public final class Probe {
    public static int calls;

    private static Probe single;
    private final String name;

    public Probe(String name) {
        this.name = name;
    }

    /** The single instance the bridge's generic calls reach through "instance". */
    public static Probe instance() {
        if (single == null) single = new Probe("single");
        return single;
    }

    public static String echo(String s) {
        return s;
    }

    /** The UTF-16 units received, in hexadecimal, so a test sees exactly what arrived. */
    public static String units(String s) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < s.length(); i++) {
            if (i > 0) b.append(' ');
            b.append(String.format("%04x", (int) s.charAt(i)));
        }
        return b.toString();
    }

    /** A text of the given UTF-16 units, halves without partners included. */
    public static String fromUnits(String hex) {
        StringBuilder b = new StringBuilder();
        for (String u : hex.trim().split(" ")) {
            if (!u.isEmpty()) b.append((char) Integer.parseInt(u, 16));
        }
        return b.toString();
    }

    public static long plusOne(long v) {
        return v + 1;
    }

    public static int negate(int v) {
        return -v;
    }

    public static boolean isEven(int v) {
        return v % 2 == 0;
    }

    /** Overloads: Java picks the most specific one that fits. */
    public static String pick(Object o) {
        return "Object";
    }

    public static String pick(CharSequence s) {
        return "CharSequence";
    }

    public static String pick(long v) {
        return "long";
    }

    public static String kind(Object o) {
        return o == null ? "null" : o.getClass().getName();
    }

    public static void nothing() {
        calls++;
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static double unsupported() {
        return 1.5;
    }

    public static Probe make(String name) {
        return new Probe(name);
    }

    public static String nullText() {
        return null;
    }

    public String name() {
        return name;
    }

    public String join(String a, int n, long big) {
        return name + ":" + a + ":" + n + ":" + big;
    }

    public static String threadName() {
        return Thread.currentThread().getName();
    }

    public static int liveThreads() {
        return Thread.getAllStackTraces().size();
    }
}
