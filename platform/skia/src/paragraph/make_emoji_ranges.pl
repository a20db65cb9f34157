#!/usr/bin/perl
# Prints the code point ranges of the two Unicode emoji properties that
# EmojiSequences.cpp tables, as C++ rows, from Perl's own Unicode data:
#   perl make_emoji_ranges.pl
use strict;
use warnings;
use Unicode::UCD;

for my $property ('Emoji_Presentation', 'Extended_Pictographic') {
    my (@ranges, $start);
    for my $c (0 .. 0x10FFFF) {
        next if $c >= 0xD800 && $c <= 0xDFFF;
        my $in = chr($c) =~ /\p{$property}/;
        $start = $c if $in && !defined $start;
        if (!$in && defined $start) {
            push @ranges, [$start, $c - 1];
            undef $start;
        }
    }
    push @ranges, [$start, 0x10FFFF] if defined $start;
    print "// $property (Unicode ", Unicode::UCD::UnicodeVersion(), ")\n";
    my $line = "";
    for my $range (@ranges) {
        my $row = sprintf("{0x%X, 0x%X},", @$range);
        if (length($line) + length($row) > 110) {
            print "$line\n";
            $line = "";
        }
        $line .= ($line eq "" ? "" : " ") . $row;
    }
    print "$line\n";
}
