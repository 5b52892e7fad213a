package com.skypaw.engine;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The little JSON the plug-ins' files need: texts written as the game's own files write them,
 * and a reader of lists, objects, texts, whole numbers, true, false and null. A document it
 * cannot read raises IllegalArgumentException.
 */
public final class JsonText {
    private static final int MAX_DEPTH = 64;

    private final String text;
    private int at;

    private JsonText(String text) {
        this.text = text;
    }

    /** A text in quotes, escaped; a half of a character without its partner becomes U+FFFD. */
    public static String quote(String s) {
        StringBuilder b = new StringBuilder(s.length() + 2).append('"');
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\b': b.append("\\b"); break;
                case '\f': b.append("\\f"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default:
                    if (c < 0x20) {
                        b.append(String.format("\\u%04x", (int) c));
                    } else if (Character.isHighSurrogate(c) && i + 1 < s.length()
                            && Character.isLowSurrogate(s.charAt(i + 1))) {
                        b.append(c).append(s.charAt(++i));
                    } else if (Character.isSurrogate(c)) {
                        b.append('\uFFFD');
                    } else {
                        b.append(c);
                    }
            }
        }
        return b.append('"').toString();
    }

    /** Lists as List, objects as Map (in their order), texts as String, numbers as Long. */
    public static Object parse(String text) {
        JsonText p = new JsonText(text);
        Object v = p.value(0);
        p.space();
        if (p.at != text.length()) throw p.fail("text after the document");
        return v;
    }

    private IllegalArgumentException fail(String why) {
        return new IllegalArgumentException(why + " at " + at);
    }

    private void space() {
        while (at < text.length() && " \t\r\n".indexOf(text.charAt(at)) >= 0) at++;
    }

    private boolean take(char c) {
        space();
        if (at < text.length() && text.charAt(at) == c) {
            at++;
            return true;
        }
        return false;
    }

    private Object value(int depth) {
        if (depth > MAX_DEPTH) throw fail("nested too deep");
        space();
        if (at >= text.length()) throw fail("no value");
        char c = text.charAt(at);
        if (c == '[') {
            at++;
            List<Object> list = new ArrayList<>();
            if (take(']')) return list;
            do list.add(value(depth + 1)); while (take(','));
            if (!take(']')) throw fail("no ]");
            return list;
        }
        if (c == '{') {
            at++;
            Map<String, Object> map = new LinkedHashMap<>();
            if (take('}')) return map;
            do {
                space();
                String key = string();
                if (!take(':')) throw fail("no :");
                map.put(key, value(depth + 1));
            } while (take(','));
            if (!take('}')) throw fail("no }");
            return map;
        }
        if (c == '"') return string();
        for (String word : new String[] {"true", "false", "null"}) {
            if (text.startsWith(word, at)) {
                at += word.length();
                return word.equals("null") ? null : Boolean.valueOf(word.equals("true"));
            }
        }
        int start = at;
        if (at < text.length() && text.charAt(at) == '-') at++;
        while (at < text.length() && Character.isDigit(text.charAt(at))) at++;
        boolean whole = at > start && text.charAt(at - 1) != '-';
        // A fraction or an exponent is read past and taken as no whole number.
        while (at < text.length() && ".eE+-0123456789".indexOf(text.charAt(at)) >= 0) {
            whole = false;
            at++;
        }
        if (at == start) throw fail("not a value");
        if (!whole) return Double.NaN;
        try {
            return Long.valueOf(text.substring(start, at));
        } catch (NumberFormatException e) {
            return Double.NaN;
        }
    }

    private String string() {
        if (at >= text.length() || text.charAt(at) != '"') throw fail("no text");
        at++;
        StringBuilder b = new StringBuilder();
        while (true) {
            if (at >= text.length()) throw fail("unended text");
            char c = text.charAt(at++);
            if (c == '"') return b.toString();
            if (c != '\\') {
                b.append(c);
                continue;
            }
            if (at >= text.length()) throw fail("unended text");
            char e = text.charAt(at++);
            switch (e) {
                case '"': case '\\': case '/': b.append(e); break;
                case 'b': b.append('\b'); break;
                case 'f': b.append('\f'); break;
                case 'n': b.append('\n'); break;
                case 'r': b.append('\r'); break;
                case 't': b.append('\t'); break;
                case 'u':
                    if (at + 4 > text.length()) throw fail("short \\u");
                    try {
                        b.append((char) Integer.parseInt(text.substring(at, at + 4), 16));
                    } catch (NumberFormatException x) {
                        throw fail("bad \\u");
                    }
                    at += 4;
                    break;
                default:
                    throw fail("bad escape");
            }
        }
    }
}
