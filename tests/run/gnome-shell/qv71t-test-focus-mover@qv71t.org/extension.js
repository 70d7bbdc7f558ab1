/* The tests' hand on the Shell's focus: the overview that the Shell opens at
 * its start is closed (new windows take no focus while it is open), and
 * Activate(wmClass) gives the focus to the first window of that class
 * (case-insensitively), answering whether there was one. */
/* exported init */
const { Gio, GLib } = imports.gi;
const Main = imports.ui.main;

const INTERFACE = `<node>
  <interface name="org.qv71t.TestFocusMover">
    <method name="Activate"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  </interface>
</node>`;

class FocusMover {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, '/org/qv71t/TestFocusMover');
        this._idle = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            Main.overview.hide();
            this._idle = 0;
            return GLib.SOURCE_REMOVE;
        });
    }

    disable() {
        if (this._idle)
            GLib.source_remove(this._idle);
        this._object.unexport();
    }

    Activate(wmClass) {
        Main.overview.hide();
        const wanted = wmClass.toLowerCase();
        for (const actor of global.get_window_actors()) {
            const window = actor.get_meta_window();
            if ((window.get_wm_class() || '').toLowerCase() === wanted) {
                window.activate(global.get_current_time());
                return true;
            }
        }
        return false;
    }
}

function init() {
    return new FocusMover();
}
