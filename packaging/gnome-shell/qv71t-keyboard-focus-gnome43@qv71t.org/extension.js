/* Tells the QV71T RurarIZE Keyboard configurator which window has the focus
 * (GNOME Shell 43 and 44). The configurator switches the keyboard's profile
 * by the window's class; the report goes to its own name on the session bus
 * and is dropped when the configurator is not running. */
/* exported init */
const { Gio, GLib } = imports.gi;

const SERVICE = 'org.qv71t.Keyboard';
const PATH = '/org/qv71t/Keyboard/Focus';
const INTERFACE = 'org.qv71t.Keyboard1.Focus';

class FocusReporter {
    enable() {
        this._handler = global.display.connect('notify::focus-window', () => this._report());
        this._report();
    }

    disable() {
        if (this._handler) {
            global.display.disconnect(this._handler);
            this._handler = 0;
        }
    }

    _report() {
        const window = global.display.focus_window;
        if (!window)
            return;
        const values = new GLib.Variant('(ssss)', [
            window.get_wm_class() || '',
            window.get_wm_class_instance() || '',
            window.get_gtk_application_id() || '',
            // The title is not sent: it is not needed, whoever holds the
            // bus name hears the report, and it may be private.
            '',
        ]);
        Gio.DBus.session.call(SERVICE, PATH, INTERFACE, 'WindowActivated', values, null,
            Gio.DBusCallFlags.NO_AUTO_START, 1000, null, null);
    }
}

function init() {
    return new FocusReporter();
}
