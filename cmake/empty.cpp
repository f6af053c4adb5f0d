// An empty translation unit, for targets that need a source file but compile nothing of their own.
