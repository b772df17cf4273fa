#include "display/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

static bool gtkAvailable()
{
    static int state = -1;
    if (state < 0) {
        // Keep the C locale: the program's own texts are formatted with it.
        gtk_disable_setlocale();
        state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return state == 1;
}

static void writeToStandardError(const char *text, const char *caption)
{
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '\n')
        length--;
    std::fprintf(stderr, "%s: %.*s\n", caption, static_cast<int>(length), text);
}

// GTK 3 message dialogs no longer show an icon of their own, so the dialog
// is put together here: icon (for errors) and text side by side.
static GtkWidget *buildDialog(const char *text, const char *caption, int icon)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(caption, nullptr, GTK_DIALOG_MODAL, "_OK",
                                                    GTK_RESPONSE_OK, nullptr);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    if (icon == MESSAGE_ERROR) {
        GtkWidget *image = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    GtkWidget *label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row);

    GtkWidget *ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_widget_grab_default(ok);
    gtk_widget_grab_focus(ok);
    return dialog;
}

void messageBox(const char *text, const char *caption, int icon)
{
    if (!gtkAvailable()) {
        writeToStandardError(text, caption);
        return;
    }
    GtkWidget *dialog = buildDialog(text, caption, icon);
    gtk_widget_show_all(dialog);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the window actually go away before the caller carries on.
    while (gtk_events_pending())
        gtk_main_iteration();
}
