"""The exceptions of vorn."""


class Error(RuntimeError):
    """A decision or check that ended in an error other than a reading one,
    such as an agent number too large or exhausted memory."""


class ParseError(ValueError):
    """A formula text that does not read.

    message: vorn's message, e.g. "a problem has occurred during parsing.
    Please check your formula."
    position: the index in text (a str index) where reading stopped: where
    the token starts that could not be read or was not expected, or
    len(text) when the text ended too early.
    text: the text read.
    """

    def __init__(self, message, position, text):
        super().__init__(message, position, text)
        self.message = message
        self.position = position
        self.text = text

    def __str__(self):
        line_start = self.text.rfind("\n", 0, self.position) + 1
        line_end = self.text.find("\n", self.position)
        line = self.text[line_start:] if line_end < 0 else self.text[line_start:line_end]
        caret = " " * (self.position - line_start) + "^"
        return f"{self.message} (at position {self.position})\n  {line}\n  {caret}"

    @classmethod
    def at_byte(cls, message, byte_offset, text):
        """The error at a byte offset of text's UTF-8 encoding."""
        position = len(text.encode("utf-8")[:byte_offset].decode("utf-8", "ignore"))
        return cls(message, position, text)
