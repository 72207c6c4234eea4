/*
 * Times two commands in turn, many times over, and prints the median wall
 * time of each in microseconds. Taking them in turn means that whatever else
 * the machine does falls on both alike.
 *
 * usage: alternate RUNS COMMAND_A ... -- COMMAND_B ...
 * Both commands' standard output goes to /dev/null.
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

static double run_once(char *const argv[], const posix_spawn_file_actions_t *actions) {
    struct timespec start, end;
    pid_t pid;
    int status;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, argv[0], actions, NULL, argv, environ) != 0) {
        perror(argv[0]);
        exit(2);
    }
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "alternate: %s failed\n", argv[0]);
        exit(2);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *times, int n) {
    qsort(times, n, sizeof *times, by_value);
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

int main(int argc, char *argv[]) {
    posix_spawn_file_actions_t actions;
    char **a, **b;
    double *ta, *tb;
    int runs, i, warmup;

    if (argc < 5 || (runs = atoi(argv[1])) < 1) {
        fprintf(stderr, "usage: alternate RUNS COMMAND_A ... -- COMMAND_B ...\n");
        return 2;
    }
    a = argv + 2;
    for (b = a; *b && strcmp(*b, "--") != 0; b++)
        ;
    if (!*b || !b[1]) {
        fprintf(stderr, "alternate: no second command after --\n");
        return 2;
    }
    *b++ = NULL;

    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ta = malloc(runs * sizeof *ta);
    tb = malloc(runs * sizeof *tb);
    if (!ta || !tb) {
        perror("alternate");
        return 2;
    }
    warmup = runs / 10 + 1;
    for (i = 0; i < warmup; i++) {
        run_once(a, &actions);
        run_once(b, &actions);
    }
    for (i = 0; i < runs; i++) {
        ta[i] = run_once(a, &actions);
        tb[i] = run_once(b, &actions);
    }
    printf("%.2f %.2f\n", median(ta, runs), median(tb, runs));
    return 0;
}
