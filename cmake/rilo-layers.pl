#!/usr/bin/perl
# The client's layers (cmake/Client.cmake): which layer each file belongs to, and the includes
# between client folders.
#
#   perl cmake/rilo-layers.pl edges [--cycles] [ROOT]
#       Lists the folder-to-folder include edges of the client folders ("FROM -> TO  N"; N
#       include lines), marking the pairs that include each other both ways (--cycles: only
#       those).
#   perl cmake/rilo-layers.pl lines FROM TO [ROOT]
#       The include lines behind one edge.
#   perl cmake/rilo-layers.pl check TABLE LAYER STAMP FILE...
#       Fails, naming each line, when one of the files (all of layer LAYER) includes a header of
#       a layer it does not build on; touches STAMP when none does. TABLE is written by
#       cmake/Client.cmake: "layer\t<index>\t<name>", "below\t<name>\t<layer it builds on>",
#       "dir\t<name>\t<folder>", "file\t<name>\t<path without extension>".
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Find;

my @client_dirs = qw(app services settings room roomwindow video sharing courseware screenshare
                     chat signin home scheduling clouddisk personalcenter program);
my %is_client = map { $_ => 1 } @client_dirs;

my $source_root = abs_path(dirname(dirname(abs_path(__FILE__))));

# A path with its "." and ".." steps taken; undef when it climbs above its start.
sub collapse {
    my ($path) = @_;
    my @parts;
    for my $part (split m{/+}, $path) {
        next if $part eq '.' || $part eq '';
        if ($part eq '..') {
            return undef unless @parts;
            pop @parts;
        } else {
            push @parts, $part;
        }
    }
    return join('/', @parts);
}

# The client-folder includes of one file: [line number, folder, header path, as written]. Both
# "..." and <...> includes count. A relative include ("../home/x.h") is taken from the file's
# folder to the repository root; one that leaves the repository (or a file outside it) has the
# folder "" and is refused by the check.
sub includes_of {
    my ($path) = @_;
    my @found;
    my $file = abs_path($path) // $path;
    (my $rel_dir = dirname($file)) =~ s{^\Q$source_root\E(/|$)}{};
    my $inside = $rel_dir ne dirname($file);
    open(my $in, '<', $path) or die "cannot read $path: $!\n";
    while (my $line = <$in>) {
        next unless $line =~ m{^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)};
        my $written = $1 // $2;
        my $header = $written;
        if ($written =~ m{(^|/)\.\./}) {
            $header = $inside ? collapse("$rel_dir/$written") : undef;
            if (!defined $header) {
                push @found, [$., '', $written, $written];
                next;
            }
        }
        push @found, [$., $1, $header, $written] if $header =~ m{^([^/]+)/} && $is_client{$1};
    }
    close $in;
    return @found;
}

sub edges {
    my ($root) = @_;
    my %edges;
    for my $dir (@client_dirs) {
        next unless -d "$root/$dir";
        my @files;
        find({ no_chdir => 1, wanted => sub { push @files, $File::Find::name if /\.(h|cpp)$/ } }, "$root/$dir");
        for my $file (sort @files) {
            (my $rel = $file) =~ s{^\Q$root\E/}{};
            for my $inc (includes_of($file)) {
                next if $inc->[1] eq $dir || $inc->[1] eq "";
                push @{ $edges{"$dir\t$inc->[1]"} }, "$rel:$inc->[0]: $inc->[2]";
            }
        }
    }
    return %edges;
}

my $mode = shift @ARGV // '';
if ($mode eq 'edges') {
    my $cycles = @ARGV && $ARGV[0] eq '--cycles' ? shift @ARGV : 0;
    my $root = shift @ARGV // dirname(dirname(__FILE__));
    my %edges = edges($root);
    my ($count, $both) = (0, 0);
    for my $key (sort keys %edges) {
        my ($from, $to) = split /\t/, $key;
        my $two_way = exists $edges{"$to\t$from"};
        ++$count;
        ++$both if $two_way;
        next if $cycles && !$two_way;
        printf "%-15s -> %-15s %4d%s\n", $from, $to, scalar @{ $edges{$key} }, $two_way ? '  both ways' : '';
    }
    print "$count edges, $both of them both ways\n";
    exit 0;
}
if ($mode eq 'lines') {
    my ($from, $to, $root) = @ARGV;
    die "usage: $0 lines FROM TO [ROOT]\n" unless defined $to;
    my %edges = edges($root // dirname(dirname(__FILE__)));
    print "$_\n" for @{ $edges{"$from\t$to"} // [] };
    exit 0;
}
if ($mode eq 'check') {
    my ($table, $layer, $stamp, @files) = @ARGV;
    die "usage: $0 check TABLE LAYER STAMP FILE...\n" unless defined $stamp;
    my (%index, %below, %dir_layer, %file_layer);
    open(my $in, '<', $table) or die "cannot read $table: $!\n";
    while (my $line = <$in>) {
        chomp $line;
        my ($kind, $a, $b) = split /\t/, $line;
        next unless defined $b;
        if ($kind eq 'layer') { $index{$b} = $a }
        elsif ($kind eq 'below') { $below{$a}{$b} = 1 }
        elsif ($kind eq 'dir') { $dir_layer{$b} = $a }
        elsif ($kind eq 'file') { $file_layer{$b} = $a }
    }
    close $in;
    die "unknown layer $layer\n" unless exists $index{$layer};
    my @refused;
    for my $file (@files) {
        for my $inc (includes_of($file)) {
            if ($inc->[1] eq '') {
                push @refused, "$file:$inc->[0]: the $layer layer includes $inc->[3] by a relative path that leaves the"
                             . " repository (includes are written from the repository root)";
                next;
            }
            (my $stem = $inc->[2]) =~ s/\.[^.\/]+$//;
            my $to = $file_layer{$stem} // $dir_layer{$inc->[1]};
            next unless defined $to && $to ne $layer && !$below{$layer}{$to};
            my $where = $index{$to} > $index{$layer} ? 'above it' : 'which it does not build on';
            push @refused, "$file:$inc->[0]: the $layer layer includes $inc->[3] of the $to layer $where";
        }
    }
    if (@refused) {
        print STDERR "$_\n" for @refused;
        print STDERR "A layer includes only its own headers and those of the layers it builds on (cmake/Client.cmake).\n";
        unlink $stamp;
        exit 1;
    }
    open(my $out, '>', $stamp) or die "cannot write $stamp: $!\n";
    close $out;
    exit 0;
}
die "usage: $0 edges [--cycles] [ROOT] | lines FROM TO [ROOT] | check TABLE LAYER STAMP FILE...\n";
