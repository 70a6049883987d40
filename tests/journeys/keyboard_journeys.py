"""The create page from the keyboard, in each region's language: reached through the system's file
dialog, it takes what the user types next into its first field."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from create_journeys import make_clip  # noqa: E402
from harness import Journey, wait_until  # noqa: E402


class KeyboardJourney(Journey):

    # The file dialog's Open button and file-name field, as Qt's own texts name them in the language.
    file_dialog = ("Open", "File name:")

    def keys(self, text):
        """Typed without a click first: the keys go wherever the program's focus is."""
        atspi = self.screen.atspi
        atspi.Registry.generateKeyboardEvent(0, text, atspi.KEY_STRING)

    def test_keyboard_user_names_the_workflow_on_the_page_the_file_dialog_opened(self):
        clip = os.path.join(self.workdir, "keyboard clip.mp4")
        make_clip(clip)
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__gallery_button")
        screen.wait_for(self.file_dialog[0])
        screen.type_into(self.file_dialog[1], '"%s"' % clip)
        screen.press(self.file_dialog[0])

        name = screen.wait_for("create_setting_page__workflow_name_input")
        text = lambda: name.queryText().getText(0, -1)  # noqa: E731
        self.keys("Line start")
        wait_until(lambda: text() == "Line start",
                   what="the typed name in the page's first field (it reads %r)" % text())


class ChinaKeyboardJourney(KeyboardJourney):

    flavor = "ChinaDev"
    file_dialog = ("打开(O)", "文件名称(N)：")

    def test_china_keyboard_user_names_the_workflow_on_the_page_the_file_dialog_opened(self):
        self.test_keyboard_user_names_the_workflow_on_the_page_the_file_dialog_opened()


if __name__ == "__main__":
    unittest.main()
