# Paragraph part: mrv_add_gtest(...) here.
